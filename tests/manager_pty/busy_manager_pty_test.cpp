// A bed parameter upload on a real pseudo-terminal, with the real serial port and the
// real 100 ms engine timer, against the simulator's Manager: the busy text that must
// not show the lock value, and a Manager that never stops answering busy.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/timer_form.h"
#include "platform/text/format.h"
#include "platform/ui/application.h"
#include "startup/main_form.h"
#include "startup/setup_form.h"
#include "support/app_env.h"
#include "support/pty_far_end.h"
#include "windows/manager_form.h"
#include "windows/parameter_form.h"
#include "windows/status_form.h"

namespace {

bool WaitFor(const std::function<bool()>& done, int ms = 20000) {
  return QTest::qWaitFor(done, ms);
}

class BusyManagerOverPty : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureWindows();
    ASSERT_TRUE(far_.Valid());
    Application->Boxes.clear();
    Application->BoxScript = [](const TBoxRecord&) { return IDOK; };
    ManagerForm->ListBox1.Clear();
    MapComPort(far_.SlavePath(), 7);
    StoreLinkSettings(7, amManager);
    TTimerForm& f = *TimerForm;
    tick_ = f.Timer1.OnTimer;
    // The action text of every tick that ran state 203 (the ready reply's wait).
    f.Timer1.OnTimer = [this, &f] {
      const bool waiting_ready = f.EngineState == 203;
      const int param = f.UploadParamNo;
      tick_();
      if (waiting_ready) busy_texts_.emplace_back(param, StatusForm->Label3.Caption());
    };
    Form1->BitBtn1.Click();
    ASSERT_TRUE(WaitFor([&] { return f.EngineState == esManagerPoll; }))
        << "state " << f.EngineState;
  }
  void TearDown() override {
    TTimerForm& f = *TimerForm;
    if (f.EngineState != esIdle) {
      f.CloseRequest = 1;
      f.EngineState = esClose;
      WaitFor([&] { return f.EngineState == esIdle; }, 5000);
    }
    f.Timer1.SetEnabled(false);
    f.Timer1.OnTimer = tick_;
    f.ApdComPort1.SetOpen(false);
    ClearLinkSettings();
    Application->BoxScript = nullptr;
    // The next connection's test waits on the grid: leave it as a fresh program has it.
    TStringGrid& grid = ManagerForm->StringGrid1;
    for (int r = 0; r < grid.RowCount(); ++r)
      for (int c = 0; c < grid.ColCount(); ++c) grid.SetCell(c, r, "");
  }

  void Upload() { ManagerForm->UploadParamatersfromBeds1.Click(); }
  // Uploads from a Manager that answers busy for good, until it has answered so a few
  // times for the first parameter.
  void UploadFromABusyManager() {
    far_.Sim().Manager().SetGatherBusyPolls(-1);
    Upload();
    ASSERT_TRUE(WaitFor([] { return LogCount("Requesting Parameter 1") >= 3; }));
    ASSERT_TRUE(TimerForm->EngineState == 202 || TimerForm->EngineState == 203);
  }
  static int LogCount(const std::string& line) {
    const std::vector<std::string> lines = ManagerForm->ListBox1.Lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }

  PtyFarEnd far_;
  TNotifyEvent tick_;
  std::vector<std::pair<int, std::string>> busy_texts_;  // (parameter, text)
};

TEST_F(BusyManagerOverPty, TheBusyTextShowsTheMaskWhereTheLockValueWouldBe) {
  TTimerForm& f = *TimerForm;
  const std::string lock_byte = Format("Manager Busy %d", far_.Sim().Timer(1).params[6] & 0xFF);
  Upload();
  ASSERT_TRUE(WaitFor([&] { return f.UploadParamNo == 8; }));
  std::vector<std::string> param7;
  for (const auto& [param, text] : busy_texts_) {
    if (param == 7 && (param7.empty() || param7.back() != text)) param7.push_back(text);
    EXPECT_NE(text, lock_byte) << "parameter " << param;
  }
  EXPECT_EQ(param7, (std::vector<std::string>{"Manager Busy ******", "Manager Busy 0"}));
  EXPECT_EQ(ParameterForm->StringGrid1.Cells(LockParam, LockBed), LockMaskText);
}

TEST_F(BusyManagerOverPty, ClosingTheWindowEndsTheLinkAtTheNextBusyReply) {
  TTimerForm& f = *TimerForm;
  UploadFromABusyManager();
  ManagerForm->Close();
  ASSERT_TRUE(WaitFor([&] { return f.EngineState == esIdle; }, 5000)) << "state " << f.EngineState;
  EXPECT_FALSE(f.ApdComPort1.Open());
  EXPECT_FALSE(f.Timer1.Enabled());
  EXPECT_FALSE(ManagerForm->IsVisible());
  EXPECT_TRUE(Application->Boxes.empty()) << "a requested close reports nothing";
}

TEST_F(BusyManagerOverPty, AStopEndsTheUploadAtTheNextBusyReplyAndThePollGoesOn) {
  TTimerForm& f = *TimerForm;
  UploadFromABusyManager();
  ParameterForm->BitBtn1.Click();  // Close: the window's hiding asks for the stop
  ASSERT_TRUE(WaitFor([&] { return f.EngineState == esManagerPoll; }, 5000))
      << "state " << f.EngineState;
  EXPECT_EQ(f.StopUploadRequest, 0);
  EXPECT_EQ(f.UploadParamNo, 1) << "no parameter was stored";
  EXPECT_EQ(ParameterForm->Label1.Caption(), "Requesting Parameter 1");
  EXPECT_TRUE(f.ApdComPort1.Open());
  EXPECT_TRUE(Application->Boxes.empty());
}

}  // namespace
