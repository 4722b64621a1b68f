// velto-sim's command line.
#include <gtest/gtest.h>

#include "sim/sim_options.h"

namespace {

bool Parse(std::vector<std::string> args, sim::ProgramOptions* options, std::string* error) {
  return sim::ParseOptions(args, options, error);
}

TEST(SimOptions, RoomSetVersionsModeAndFaults) {
  sim::ProgramOptions o;
  std::string error;
  // Mixes the two spellings, a value as the next argument and a value after "=", and repeats --bed
  // and --fault, whose effects add up.
  ASSERT_TRUE(Parse(
      {"--bed", "1-3:18:14:30", "--bed=10:45:9:25:1", "--firmware", "1.50", "--application=230",
       "--mode", "direct", "--modem", "--fault", "corrupt:2", "--fault=busy", "--instant",
       "--paced-input", "--dial-result", "busy", "--guard-code", "0x11223344"},
      &o, &error))
      << error;
  // The timers are indexed by room number: rooms 1 to 3 and 10 were given, so room 4 of the
  // default set must be gone.
  EXPECT_FALSE(o.config.timers[4].present) << "the first --bed replaces the default set";
  EXPECT_TRUE(o.config.timers[3].present);
  EXPECT_EQ(o.config.timers[3].type, 18);
  EXPECT_EQ(o.config.timers[3].max_time, 30);
  EXPECT_EQ(o.config.timers[10].facial, 1);
  // A version may be written with a point or as a plain number: 1.50 becomes 150 and 230 stays
  // 230.
  EXPECT_EQ(o.config.manager.firmware, 150);
  EXPECT_EQ(o.config.manager.application, 230);
  EXPECT_EQ(o.config.mode, sim::Mode::DirectTimers);
  EXPECT_TRUE(o.config.modem_front);
  EXPECT_EQ(o.faults.corrupt.count, 2);
  // The busy fault is stored as -1 polls, the value that keeps a gather busy without end.
  EXPECT_EQ(o.config.manager.gather_busy_polls, -1);
  // --instant switches off pacing, while --paced-input sets a flag of its own, so both can be
  // given together.
  EXPECT_FALSE(o.paced);
  EXPECT_TRUE(o.paced_input);
  EXPECT_EQ(o.config.modem.dial_result, sim::DialResult::Busy);
  EXPECT_EQ(o.config.manager.boot_guard_code, 0x11223344u);
  ASSERT_TRUE(Parse({"--minute-ms", "5000", "--link", "/tmp/velto-com1"}, &o, &error)) << error;
  EXPECT_EQ(o.config.session.minute_ms, 5000);
  EXPECT_EQ(o.link, "/tmp/velto-com1");
}

TEST(SimOptions, BadOptionsAreReported) {
  // The first entry spells out its type because the bare braces after it give the compiler nothing
  // to deduce the element type from. The cases cover a room below 1, a reversed range, unknown
  // words, a missing, empty or non-numeric value and a minute of zero length.
  for (std::vector<std::string> args : {std::vector<std::string>{"--bed", "0"},
                                        {"--bed", "5-2"},
                                        {"--mode", "both"},
                                        {"--fault", "sparks"},
                                        {"--firmware"},
                                        {"--busy-polls", "x"},
                                        {"--minute-ms", "0"},
                                        {"--link="},
                                        {"--what"}}) {
    sim::ProgramOptions o;
    std::string error;
    EXPECT_FALSE(Parse(args, &o, &error)) << args[0];
    // A refusal must also leave a text to show the user.
    EXPECT_FALSE(error.empty());
  }
}

TEST(SimOptions, HelpListsTheOptions) {
  const std::string usage = sim::UsageText();
  for (const char* option :
       {"--mode", "--modem", "--bed", "--firmware", "--fault", "--instant", "--paced-input",
        "--busy-polls", "--restart-ms", "--dial-result", "--minute-ms", "--link", "--help"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

}  // namespace
