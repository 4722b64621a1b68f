#pragma once
// Direct-mode engine tests: the Manager-mode fixture's windows and in-memory line,
// with the timer bus of the simulator or hand-made timer replies on it.
#include <array>
#include <string>
#include <vector>

#include "manager_mode/manager_env.h"
#include "windows/velto_direct.h"

// The settings direct mode reads, and the window as created (the engine's data is
// reset with the Manager-mode fixture).
inline void ResetDirectMode() {
  SetupForm->Method = amDirect;
  SetupForm->StartMode = 0;
  SetupForm->Delay = 0;
  VeltoDirect->Edit1.SetText("0");
  VeltoDirect->Edit2.SetText("1");
  for (int c = 0; c < 64; ++c) {
    VeltoDirect->StringGrid1.SetCell(c, 0, "");
    VeltoDirect->StringGrid1.SetCell(c, 1, "");
  }
}

// A 16-byte timer reply with the answer bytes 12 to 14 and a good sum.
inline std::vector<uint8_t> TimerReply(uint8_t a, uint8_t b, uint8_t c) {
  std::vector<uint8_t> reply(kTimerReplyLength, 0);
  reply[kTimerAnswerOffset] = a;
  reply[kTimerAnswerOffset + 1] = b;
  reply[kTimerAnswerOffset + 2] = c;
  reply[kTimerSumOffset] = TimerSum(reply.data() + 10);
  return reply;
}

// The timer bus in the simulator's default set: beds 1 to 8.
inline sim::SimConfig DirectTimers() {
  sim::SimConfig config;
  config.mode = sim::Mode::DirectTimers;
  config.timers[1].type = 37;
  config.timers[1].version = 14;
  config.timers[1].max_time = 25;
  config.timers[1].facial = 1;  // sets the top bit of the type byte
  return config;
}

class DirectModeTest : public ManagerModeTest {
 protected:
  void SetUp() override {
    ManagerModeTest::SetUp();
    ResetDirectMode();
  }
  void TearDown() override {
    VeltoDirect->Hide();
    StatusForm->Hide();
    ManagerModeTest::TearDown();
  }

  // The frames the timers heard, each as "command bed p1 p2 p3".
  std::vector<std::string> Heard() {
    std::vector<std::string> frames;
    for (const auto& r : sim_->Sim().Timers().Frames()) {
      frames.push_back(
          Format("%d %d %d %d %d", r.frame[2], r.frame[3], r.frame[4], r.frame[5], r.frame[6]));
    }
    return frames;
  }

  // From the start state to the first poll state (306) with its reply read.
  void StartToFirstPoll() {
    TimerForm->EngineState = esDirectStart;
    ASSERT_TRUE(RunUntil([] { return TimerForm->EngineState == esDirectPoll; }));
    ASSERT_TRUE(RunUntil([] { return TimerForm->EngineState != esDirectPoll; }));
  }

  // Ticks until the next poll cycle begins (state 303 about to run).
  bool RunToNextCycle() {
    Tick();
    return RunUntil([] { return TimerForm->EngineState == 303; });
  }
};
