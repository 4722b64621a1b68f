#pragma once
// The engine form with its port on an in-memory line, opened, and its data reset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/timer_form.h"
#include "platform/ui/application.h"
#include "support/app_env.h"
#include "support/engine_data.h"
#include "support/memory_port.h"
#include "windows/manager_form.h"

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureWindows();
    f = TimerForm;
    Attach(AttachMemoryDevice(f->ApdComPort1));
  }
  void TearDown() override {
    f->ApdComPort1.SetOpen(false);
    f->Timer1.SetEnabled(false);
    f->EngineState = esIdle;
    Application->BoxScript = nullptr;
  }

  // Puts a fresh line behind the port, opens it and resets the engine's data.
  void Attach(MemoryComDevice* device) {
    line = device;
    f->ApdComPort1.SetComNumber(1);
    f->ApdComPort1.SetOpen(true);
    ResetEngineData();
    ManagerForm->ListBox1.Clear();
    Application->Boxes.clear();
  }

  void Tick(int count = 1) {
    for (int i = 0; i < count; ++i) f->Timer1Timer();
  }

  std::vector<std::string> Log() const { return ManagerForm->ListBox1.Lines(); }

  TTimerForm* f = nullptr;
  MemoryComDevice* line = nullptr;
};
