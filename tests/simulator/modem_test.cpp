// The AT-modem front.
#include <gtest/gtest.h>

#include <string>

#include "sim/simulator.h"
#include "simulator/sim_test_util.h"

namespace {

using namespace simtest;

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Echo stays on as by default, so tests that compare only the result text switch it off.
sim::SimConfig ModemConfig() {
  sim::SimConfig config;
  config.modem_front = true;
  config.modem.connect_delay_ms = 3000;
  return config;
}

// What the engine's modem sends to set up and dial.
void Connect(sim::Simulator& s) {
  // The echo of the command, with its own carriage return, comes before the result, hence the two
  // in a row.
  EXPECT_EQ(Text(Exchange(s, Bytes{'A', 'T', 'Z', '\r'}, 100)), "ATZ\r\r\nOK\r\n");
  EXPECT_EQ(Text(Exchange(s, Bytes{'A', 'T', 'E', '1', 'Q', '0', 'X', '1', 'V', '1', '\r'}, 100)),
            "ATE1Q0X1V1\r\r\nOK\r\n");
  s.Receive(std::string_view("ATDT5551234\r"));
  // 2900 ms and then 100 ms make up the 3000 ms connect delay. CONNECT must come at its end and
  // not before.
  s.Advance(2900);
  EXPECT_EQ(Text(s.TakeOutput()), "ATDT5551234\r") << "echo only, still dialling";
  s.Advance(100);
  EXPECT_EQ(Text(s.TakeOutput()), "\r\nCONNECT 9600\r\n");
}

TEST(SimModem, DialsThenPassesTheLineToTheManager) {
  sim::Simulator s(ModemConfig());
  // Offline, the modem keeps the bytes to itself: what comes back is the 8-byte request, not a
  // 264-byte reply.
  EXPECT_EQ(Exchange(s, MemoryRequest(addrMgrInfo)), MemoryRequest(addrMgrInfo))
      << "offline: the modem only echoes";
  Connect(s);
  ASSERT_NE(s.Modem(), nullptr);
  EXPECT_TRUE(s.Modem()->Online());
  EXPECT_EQ(s.Modem()->Dialed(), std::vector<std::string>{"5551234"});
  const Bytes reply = Exchange(s, MemoryRequest(addrMgrInfo));
  EXPECT_EQ(reply.size(), 264u);
  EXPECT_TRUE(MemoryReplyValid(IoBuffer(reply).bytes));
}

TEST(SimModem, EscapeWithItsGuardTimeThenHangUp) {
  sim::Simulator s(ModemConfig());
  Connect(s);
  // This becomes the silence before the escape, checked below as 500 ms.
  s.Advance(500);
  // The engine's Hangup: "+++~~~ATH0^M", each "~" half a second.
  s.Receive(std::string_view("+++"));
  // The escape counts only after 1000 ms without data behind the last plus, so OK comes at the
  // next millisecond.
  s.Advance(999);
  EXPECT_TRUE(s.TakeOutput().empty()) << "guard time not over";
  s.Advance(1);
  EXPECT_EQ(Text(s.TakeOutput()), "\r\nOK\r\n");
  // With the 1000 ms above this makes 1500 ms, the three half seconds of the engine's pause.
  s.Advance(500);
  EXPECT_EQ(Text(Exchange(s, Bytes{'A', 'T', 'H', '0', '\r'}, 100)), "ATH0\r\r\nOK\r\n");
  EXPECT_FALSE(s.Modem()->CarrierUp());
  EXPECT_EQ(s.Modem()->HangUps(), 1);
  ASSERT_EQ(s.Modem()->Escapes().size(), 1u);
  EXPECT_EQ(s.Modem()->Escapes()[0].silence_before, 500 * sim::kNsPerMs);

  const auto& pieces = s.Modem()->Received();
  // Must hold before the next line, where size() - 2 would wrap around on a shorter list.
  ASSERT_GE(pieces.size(), 2u);
  // Received data is kept in pieces divided by pauses, so the last two are the pluses and the
  // hang-up command. The pause runs from the end of one to the start of the other.
  const auto& plus = pieces[pieces.size() - 2];
  const auto& hangup = pieces.back();
  EXPECT_EQ(plus.bytes, "+++");
  EXPECT_EQ(hangup.bytes, "ATH0\r");
  EXPECT_EQ((hangup.at - plus.until) / sim::kNsPerMs, 1500) << "the pause between them";
  EXPECT_EQ(s.Modem()->Commands().back().line, "ATH0");
  EXPECT_EQ(Exchange(s, MemoryRequest(addrMgrInfo)), MemoryRequest(addrMgrInfo))
      << "hung up: the modem only echoes";
}

TEST(SimModem, PlusesFollowedByDataAreData) {
  sim::Simulator s(ModemConfig());
  Connect(s);
  s.Receive(std::string_view("+++"));
  // 200 ms is less than the guard time, so the request that follows turns the pluses into plain
  // data. The Manager then skips them as junk in front of a frame.
  s.Advance(200);
  const Bytes reply = Exchange(s, MemoryRequest(addrMgrInfo));
  EXPECT_EQ(reply.size(), 264u) << "no escape: the request still reaches the Manager";
  EXPECT_TRUE(s.Modem()->Online());
  EXPECT_TRUE(s.Modem()->Escapes().empty());
}

TEST(SimModem, GuardBeforeWhenConfigured) {
  sim::SimConfig config = ModemConfig();
  config.modem.escape_guard_before_ms = 1000;
  sim::Simulator s(config);
  Connect(s);
  // Leaves only 300 ms of quiet before the pluses, where 1000 ms are now asked for. The long
  // silence after them cannot make up for that.
  Exchange(s, MemoryRequest(addrMgrInfo), 300);
  s.Receive(std::string_view("+++"));
  s.Advance(2000);
  EXPECT_TRUE(s.Modem()->Online()) << "data just before: not an escape";
  // The 2000 ms just passed serve as the quiet before, and the next 1000 ms as the quiet after, so
  // this time it is an escape.
  s.Receive(std::string_view("+++"));
  s.Advance(1000);
  EXPECT_EQ(s.Modem()->GetState(), sim::ModemFront::State::OnlineCommand);
}

TEST(SimModem, DialResults) {
  struct Case {
    const char* name;
    sim::DialResult result;
    const char* text;
  } cases[] = {
      {"busy", sim::DialResult::Busy, "\r\nBUSY\r\n"},
      {"no carrier", sim::DialResult::NoCarrier, "\r\nNO CARRIER\r\n"},
      {"no dial tone", sim::DialResult::NoDialtone, "\r\nNO DIALTONE\r\n"},
      {"voice", sim::DialResult::Voice, "\r\nVOICE\r\n"},
      {"error", sim::DialResult::Error, "\r\nERROR\r\n"},
  };
  for (const auto& c : cases) {
    sim::SimConfig config = ModemConfig();
    config.modem.echo = false;
    config.modem.dial_result = c.result;
    sim::Simulator s(config);
    EXPECT_EQ(Text(Exchange(s, Bytes{'A', 'T', 'Z', '\r'}, 0)), "\r\nOK\r\n") << c.name;
    // A failed dial also takes the full 3000 ms before its result is given.
    EXPECT_EQ(Text(Exchange(s, Bytes{'A', 'T', 'D', 'T', '1', '\r'}, 3000)), c.text) << c.name;
    EXPECT_FALSE(s.Modem()->CarrierUp()) << c.name;
  }
}

TEST(SimModem, QueuedResultsThenAbortAndAnswer) {
  sim::SimConfig config = ModemConfig();
  config.modem.echo = false;
  sim::Simulator s(config);
  // A queued result goes to the next dial in place of the configured one, which would connect.
  s.Modem()->QueueDialResult(sim::DialResult::Busy);
  EXPECT_EQ(Text(Exchange(s, Bytes{'A', 'T', 'D', 'T', '1', '\r'}, 3000)), "\r\nBUSY\r\n");
  s.Receive(std::string_view("ATDT1\r"));
  s.Advance(1000);
  // The dial is 1000 ms into its 3000 when the key arrives; the result comes at once.
  EXPECT_EQ(Text(Exchange(s, Bytes{'\r'}, 0)), "\r\nNO CARRIER\r\n") << "a key aborts the dial";
  // Runs past the time at which the aborted dial would have ended, to show that no late CONNECT
  // follows.
  s.Advance(5000);
  EXPECT_TRUE(s.TakeOutput().empty());
  EXPECT_EQ(Text(Exchange(s, Bytes{'A', 'T', 'A', '\r'}, 3000)), "\r\nCONNECT 9600\r\n");
  EXPECT_TRUE(s.Modem()->Online());
  // The lost carrier is reported without any simulated time passing.
  s.Modem()->RemoteHangUp();
  EXPECT_EQ(Text(s.TakeOutput()), "\r\nNO CARRIER\r\n");
  // Q1 already silences the result of its own command line.
  EXPECT_TRUE(Exchange(s, Bytes{'A', 'T', 'Q', '1', '\r'}, 0).empty()) << "quiet";
  EXPECT_TRUE(Exchange(s, Bytes{'A', 'T', '\r'}, 0).empty());
  // Q0 brings results back and V0 makes them numbers, so OK is 0 and ERROR is 4, each followed by
  // a carriage return alone.
  EXPECT_EQ(Text(Exchange(s, Bytes{'A', 'T', 'Q', '0', 'V', '0', '\r'}, 0)), "0\r");
  EXPECT_EQ(Text(Exchange(s, Bytes{'A', 'T', 'Y', '\r'}, 0)), "4\r") << "unknown: ERROR";
}

TEST(SimModem, InFrontOfTheTimerBus) {
  sim::SimConfig config = ModemConfig();
  config.mode = sim::Mode::DirectTimers;
  sim::Simulator s(config);
  Connect(s);
  const Bytes reply = Exchange(s, TimerFrame(tcTimerId, 1));
  // 16 bytes is a timer's reply: online, the modem passes data to whichever side the mode selects.
  ASSERT_EQ(reply.size(), 16u);
  EXPECT_TRUE(TimerReplyValid(IoBuffer(reply).bytes));
}

}  // namespace
