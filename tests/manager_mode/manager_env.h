#pragma once
// Manager-mode engine tests: the program's windows, the engine's port on an
// in-memory line, and either the device simulator or hand-made replies on it.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/timer_form.h"
#include "platform/text/format.h"
#include "platform/ui/application.h"
#include "startup/setup_form.h"
#include "support/app_env.h"
#include "support/engine_data.h"
#include "support/memory_port.h"
#include "support/sim_attach.h"
#include "windows/manager_form.h"
#include "windows/status_form.h"

// The engine's data as a fresh program has it, and the Setup controls it reads.
inline void ResetEngine() {
  TTimerForm& f = *TimerForm;
  f.Timer1.SetEnabled(false);
  ResetEngineData();
  f.LinkError = leNone;  // as every connection starts
  SetupForm->CheckBox2.SetChecked(false);
  SetupForm->CheckBox3.SetChecked(false);
  SetupForm->Edit1.SetText("0");
  SetupForm->NonTapi = 0;
  StatusForm->Label3.SetCaption("");
  ManagerForm->ListBox1.Clear();
  Application->Boxes.clear();
  Application->BoxScript = [](const TBoxRecord&) { return IDOK; };
  Application->ModalScript = nullptr;
}

inline std::string Slot(const TCommandSlot& s) {
  return Format("%d %d %d %d %d %d", s.Code, s.Op1, s.Op2, s.Op3, s.Op4, s.Op5);
}

// A 264-byte memory-read reply carrying these data bytes, CRC low byte first.
inline std::vector<uint8_t> MemoryReply(const std::array<uint8_t, 256>& data) {
  std::vector<uint8_t> reply(kMemoryReplyLength, 0);
  std::memcpy(reply.data() + kFrameDataOffset, data.data(), data.size());
  const uint16_t crc = Crc16(reply.data(), 261);
  reply[262] = static_cast<uint8_t>(crc & 0xFF);
  reply[263] = static_cast<uint8_t>(crc >> 8);
  return reply;
}

class ManagerModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureWindows();
    ResetEngine();
    TimerForm->ApdComPort1.SetComNumber(1);  // a plain COM port: no call to end
    line_ = AttachMemoryDevice(TimerForm->ApdComPort1);
    TimerForm->ApdComPort1.SetOpen(true);
  }

  void TearDown() override {
    sim_.reset();
    TimerForm->Timer1.SetEnabled(false);
    TimerForm->ApdComPort1.SetOpen(false);
    Application->BoxScript = nullptr;
    Screen->WidthOverride = 0;
  }

  // The simulator on the line; every frame the engine writes is also described in
  // Wire ("read B184", "cmd 30 3 20 1 0 0").
  sim::Simulator& Connect(sim::SimConfig config = sim::SimConfig()) {
    sim_ = std::make_unique<SimAttachment>(*line_, std::move(config));
    auto forward = line_->OnWrite;
    line_->OnWrite = [this, forward](const std::vector<uint8_t>& bytes) {
      if (bytes.size() == 8 && bytes[0] == kMemoryRequestStart)
        wire_.push_back(Format("read %02X%02X", bytes[4], bytes[3]));
      if (bytes.size() == 8 && bytes[0] == kCommandFrameStart)
        wire_.push_back(Format("cmd %d %d %d %d %d %d", bytes[1], bytes[2], bytes[3], bytes[4],
                               bytes[5], bytes[6]));
      forward(bytes);
    };
    return sim_->Sim();
  }

  // One engine tick, then 100 ms of the far end.
  void Tick(int count = 1) {
    for (int i = 0; i < count; ++i) {
      TimerForm->Timer1Timer();
      if (sim_) sim_->Advance(100);
    }
  }

  // Ticks until done() holds; false when it did not within the bound.
  bool RunUntil(const std::function<bool()>& done, int max_ticks = 400) {
    for (int i = 0; i < max_ticks; ++i) {
      if (done()) return true;
      Tick();
    }
    return done();
  }

  bool RunToIdlePoll() {
    return RunUntil([] { return TimerForm->EngineState == esManagerPoll; });
  }

  // A session start up to its first idle poll.
  void StartSession() {
    TimerForm->EngineState = esManagerStart;
    ASSERT_TRUE(RunToIdlePoll()) << "state " << TimerForm->EngineState;
  }

  // Log lines as shown, newest (top) first.
  static std::vector<std::string> Log() { return ManagerForm->ListBox1.Lines(); }
  static int LogCount(const std::string& line) {
    int n = 0;
    for (const auto& l : Log()) n += l == line;
    return n;
  }

  MemoryComDevice* line_ = nullptr;
  std::unique_ptr<SimAttachment> sim_;
  std::vector<std::string> wire_;
};
