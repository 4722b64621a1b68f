/*
 * Answers the timer commands of direct mode for all rooms on one bus. Receive collects bytes into
 * 8-byte frames, and OnFrame checks and records each one, carries it out on the addressed
 * TimerUnit and sends a 16-byte reply through Simulator::Emit. Bad sums, absent timers and unknown
 * commands get no reply.
 */
#include "sim/timer_bus.h"

#include <cstdio>

#include "sim/sim_checks.h"
#include "sim/simulator.h"

namespace sim {
namespace {

constexpr uint8_t kTimerId = 0;
constexpr uint8_t kTimeStatus = 1;
constexpr uint8_t kSession = 2;
constexpr uint8_t kReadParam = 5;
constexpr uint8_t kWriteParam = 6;

}  // namespace

TimerBus::TimerBus(Simulator& sim)
    : sim_(sim), reader_([](uint8_t first) { return first == 0xFF ? 8 : 0; }) {}

void TimerBus::Receive(uint8_t byte) {
  if (reader_.Feed(byte, sim_.Now(), sim_.Config().manager.frame_gap_ms * kNsPerMs)) {
    OnFrame(reader_.Frame());
  }
}

// Reply: AA 55, the frame's bytes 2 to 7, 00 00, then command and timer number
// (bytes 10, 11), the three answer bytes (12 to 14) and TimerSum of 10 to 14.
void TimerBus::OnFrame(const std::vector<uint8_t>& frame) {
  if (frame[1] != 0xFF || TimerSum(frame.data() + 2) != frame[7]) {
    ++bad_frames_;
    sim_.Log("Timers: frame with a bad sum ignored");
    return;
  }
  const Nanos now = sim_.Now();
  TimerFrameRecord record{now, {}};
  for (int i = 0; i < 8; ++i) record.frame[i] = frame[i];
  // Recorded before the lookup, so frames_ also holds valid frames to absent timers or with
  // unknown commands.
  frames_.push_back(record);
  const uint8_t command = frame[2];
  const uint8_t number = frame[3];
  const uint8_t p1 = frame[4], p2 = frame[5], p3 = frame[6];
  // The range check must come first, as Simulator::Timer indexes without one.
  if (number < 1 || number > kRooms || !sim_.Timer(number).spec.present) return;  // nobody
  TimerUnit& timer = sim_.Timer(number);
  uint8_t a = 0, b = 0, c = 0;
  switch (command) {
    case kTimerId:
      a = timer.spec.version;
      // Type in the low seven bits, facial flag on top: type 10 with facial gives 0x8A.
      b = static_cast<uint8_t>((timer.spec.type & 0x7F) | (timer.spec.facial ? 0x80 : 0));
      c = timer.spec.max_time;
      break;
    case kTimeStatus: {
      const int seconds = timer.RemainingSeconds(now);
      // With 754 seconds remaining, a is 12 and c is 34.
      a = static_cast<uint8_t>(seconds / 60);
      b = static_cast<uint8_t>((timer.Status(now) & 0x7F) | (timer.LampsOn(now) ? 0x80 : 0));
      c = static_cast<uint8_t>(seconds % 60);
      break;
    }
    case kSession:
      if (p1 == 0) {
        timer.Cancel();
      } else {
        // p2 carries two values: 0x0A splits into 2 and 8.
        timer.Start(now, p1, p2 & 0x03, p3, p2 & 0xFC, sim_.Config().session);
      }
      a = p1, b = p2, c = p3;
      break;
    case kReadParam: {
      const uint16_t value = timer.params[p2];
      // Low byte in a, high byte in c, around the index: 0x0123 gives 0x23, p2, 0x01. kWriteParam
      // takes the same layout.
      a = static_cast<uint8_t>(value);
      b = p2;
      c = static_cast<uint8_t>(value >> 8);
      break;
    }
    case kWriteParam:
      timer.params[p2] = static_cast<uint16_t>(p1 | (p3 << 8));
      a = p1, b = p2, c = p3;
      break;
    default:
      return;  // not a command of the timers
  }
  std::vector<uint8_t> reply(16, 0);
  reply[0] = 0xAA;
  reply[1] = 0x55;
  for (int i = 2; i < 8; ++i) reply[i] = frame[i];
  reply[10] = command;
  reply[11] = number;
  reply[12] = a;
  reply[13] = b;
  reply[14] = c;
  // Must follow the writes to bytes 10 to 14, which it sums.
  reply[15] = TimerSum(reply.data() + 10);
  char text[64];
  std::snprintf(text, sizeof text, "Timer %d: command %d", number, command);
  sim_.Log(text);
  sim_.Emit(std::move(reply), ReplyKind::TimerReply);
}

}  // namespace sim
