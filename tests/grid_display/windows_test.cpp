// The comms status and Manager restart windows, and pictures of the display windows.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "engine/timer_form.h"
#include "platform/text/format.h"
#include "support/app_env.h"
#include "windows/manager_form.h"
#include "windows/manager_restart.h"
#include "windows/status_form.h"

namespace {

// Renders the light's widget into an image and reads its middle pixel. The mask drops the alpha
// byte that rgb() puts on top, leaving a value that compares with the cl constants. Lime and gray
// read the same with red or blue in the low byte; another colour would depend on that order.
uint32_t CentreColour(TApdStatusLight& light) {
  const QImage image = light.Native()->grab().toImage();
  return image.pixelColor(image.width() / 2, image.height() / 2).rgb() & 0xFFFFFF;
}

// SetUp resets no engine data, so values and captions carry over from one test to the next. Each
// test sets what it reads.
class DisplayWindows : public ::testing::Test {
 protected:
  void SetUp() override { EnsureWindows(); }
};

TEST_F(DisplayWindows, TheStatusLightIsLimeWhenLitAndGrayWhenOut) {
  TApdStatusLight& light = StatusForm->TXLight1;
  StatusForm->Show();
  light.SetLit(true);
  EXPECT_TRUE(light.Lit());
  EXPECT_EQ(CentreColour(light), clLime);
  light.SetLit(false);
  EXPECT_FALSE(light.Lit());
  EXPECT_EQ(CentreColour(light), clGray);
  StatusForm->Hide();
}

TEST_F(DisplayWindows, TheStatusWindowsCloseButtonAsksForTheEndButLeavesTheWindowUp) {
  StatusForm->Show();
  TimerForm->CloseRequest = 0;
  StatusForm->BitBtn1.Click();
  EXPECT_EQ(TimerForm->CloseRequest, 1);
  EXPECT_TRUE(StatusForm->IsVisible());

  // The click has already set the request to 1. Without clearing it again, the check after Close
  // would pass even if closing asked for nothing.
  TimerForm->CloseRequest = 0;
  StatusForm->Close();  // as the close box
  EXPECT_FALSE(StatusForm->IsVisible());
  EXPECT_EQ(TimerForm->CloseRequest, 1) << "hiding asks for the end too";
}

TEST_F(DisplayWindows, TheRestartWindowCannotBeClosedByTheOperator) {
  EXPECT_EQ(ManagerRestart->BorderIcons(), 0u) << "no close box";
  EXPECT_EQ(ManagerRestart->ProgressBar1.Min(), 0);
  EXPECT_EQ(ManagerRestart->ProgressBar1.Max(), 100);
  ManagerRestart->Show();
  // This goes to the Qt widget directly, past the form's own methods, and the window must refuse
  // it. Hide, below, still works.
  ManagerRestart->Native()->close();  // a window manager's close
  EXPECT_TRUE(ManagerRestart->IsVisible());
  ManagerRestart->Hide();  // only the engine hides it
  EXPECT_FALSE(ManagerRestart->IsVisible());
}

// The version labels stand side by side in one bevel: the firmware text, left-aligned,
// must end before the application text, right-aligned to its box, begins.
TEST_F(DisplayWindows, TheVersionLabelsDoNotOverlap) {
  struct Case {
    const char* name;
    int32_t version;
  };
  for (const Case& c : {Case{"not read yet", VersionNotRead}, Case{"V2.18 and V2.20", 219}}) {
    SCOPED_TRACE(c.name);
    TimerForm->FirmwareVersion = c.version;
    TimerForm->ApplicationVersion = c.version;
    // The refresh writes both captions from the version fields, so it has to run before the widths
    // are measured.
    TimerForm->RefreshManagerGrid();
    TLabel& firmware = StatusForm->Label4;
    TLabel& application = StatusForm->Label5;
    // Measures the caption in the label's own font, because Width() gives the box and not the text
    // in it.
    const auto text_width = [](TLabel& label) {
      auto* w = label.Native();
      return QFontMetrics(w->font()).horizontalAdvance(QString::fromStdString(label.Caption()));
    };
    const int firmware_end = firmware.Left() + text_width(firmware);
    // Right-aligned text starts its own width before the box's right edge: a box at 150, 120 wide,
    // with 110 of text starts it at 160.
    const int application_start =
        application.Left() + application.Width() - text_width(application);
    // The comparison is strict, so at least 5 pixels must stay free between the two texts.
    EXPECT_LT(firmware_end + 4, application_start);
    EXPECT_LE(firmware_end, 273 - 2) << "inside Bevel2";
  }
}

// Checks nothing itself: it fills the windows with sample data and saves a picture of each.
TEST_F(DisplayWindows, Screenshots) {
  TTimerForm& f = *TimerForm;
  TStringGrid& grid = ManagerForm->StringGrid1;
  // The headers and room numbers, as the Manager session start writes them.
  const char* headers[] = {"Bed", "  Time", "  Status", "Type", "Vers", "Max"};
  for (int col = 0; col < 6; ++col) grid.SetCell(col, 0, headers[col]);
  f.TypeLimit = btLimit;
  for (int r = 1; r <= RoomCount; ++r) {
    grid.SetCell(0, r, Format("%d", r));
    // Rooms 1 to 12 get the types 31 to 42. The later rooms have no bed, so their rows show dashes
    // whatever the other fields hold.
    f.BedType[r] = r <= 12 ? 30 + r % 16 : btNone;
    f.BedMaxTime[r] = 20 + r;
    f.BedVersion[r] = 14;
    f.BedStatus[r] = r % 6;
    // Gives each room another time: room 1 shows 01:37 and room 12, with 1164 seconds, 19:24.
    f.BedTime[r] = r * 97;
  }
  // Set after the loop, which would otherwise leave room 7 with status 1.
  f.BedStatus[7] = stScan;
  f.FirmwareVersion = 218;
  f.ApplicationVersion = 220;
  f.RefreshManagerGrid();
  f.Action("Requesting Status");
  f.Log("Rescan Command");
  StatusForm->Label10.SetCaption("110");
  StatusForm->Label8.SetCaption("8");
  StatusForm->TXLight1.SetLit(true);

  ManagerForm->Show();
  Screenshot(*ManagerForm, "manager_access");
  StatusForm->Show();
  Screenshot(*StatusForm, "comms_status");
  ManagerRestart->Show();
  ManagerRestart->ProgressBar1.SetPosition(40);
  Screenshot(*ManagerRestart, "manager_restart");
  // The windows are shared with the other tests, so none is left on the screen. The restart window
  // goes by Hide, since it refuses a close.
  ManagerRestart->Hide();
  StatusForm->Hide();
  ManagerForm->Hide();
}

}  // namespace
