// The Manager grid and the status window's labels as the refresh writes them.
#include <gtest/gtest.h>

#include "engine/timer_form.h"
#include "platform/text/datetime.h"
#include "platform/text/format.h"
#include "support/app_env.h"
#include "support/engine_data.h"
#include "windows/manager_form.h"
#include "windows/status_form.h"

namespace {

// The room that the single-row tests use. The grid keeps room r in row r, with the headers in row
// 0, so this is also the row that Cell reads.
constexpr int kRoom = 17;

// The forms are globals that outlive a test, so SetUp sets the type limit and the bed types anew
// before each one. A test then sees only the beds it places itself.
class GridDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureWindows();
    f = TimerForm;
    ResetEngineData();
    // btNone is not below btLimit, so with these two values a refresh shows a row as having no bed
    // until a test gives the room a type.
    f->TypeLimit = btLimit;
    for (int r = 1; r <= RoomCount; ++r) f->BedType[r] = btNone;
  }
  // Room kRoom with a bed of the given type and known table values.
  void PlaceBed(int32_t type) {
    f->BedType[kRoom] = type;
    f->BedMaxTime[kRoom] = 30;
    f->BedVersion[kRoom] = 12;
    f->BedStatus[kRoom] = stOn;
    // 754 seconds are 12 minutes and 34 seconds, which the Time column shows as " 12:34".
    f->BedTime[kRoom] = 754;
  }
  std::string Cell(int col) const { return ManagerForm->StringGrid1.Cells(col, kRoom); }
  TTimerForm* f = nullptr;
};

TEST_F(GridDisplay, VersionsShowAsVersionPointTwoDigits) {
  struct Case {
    const char* name;
    int32_t firmware, application;
    const char* label4;
    const char* label5;
  };
  // A version is a whole number of hundredths: 218 is 2 and 18, shown as V2.18. The part after the
  // point is padded to two digits, so 5 gives V0.05 and not V0.5.
  const Case cases[] = {
      {"not read yet", VersionNotRead, VersionNotRead, "Firmware: V99.99", "Application: V99.99"},
      {"two digits after the point", 218, 220, "Firmware: V2.18", "Application: V2.20"},
      {"below one", 5, 0, "Firmware: V0.05", "Application: V0.00"},
      {"two-digit major", 1000, 1234, "Firmware: V10.00", "Application: V12.34"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f->FirmwareVersion = c.firmware;
    f->ApplicationVersion = c.application;
    f->RefreshManagerGrid();
    EXPECT_EQ(StatusForm->Label4.Caption(), c.label4);
    EXPECT_EQ(StatusForm->Label5.Caption(), c.label5);
  }
}

TEST_F(GridDisplay, TimeShowsMinutesAndSecondsAfterOneBlank) {
  struct Case {
    const char* name;
    int32_t seconds;
    const char* text;
  };
  // There is no hours part: 6000 seconds are 100 minutes and show as " 100:00". The leading blank
  // is fixed text and not padding, since it stays when the minutes take three digits.
  const Case cases[] = {
      {"no time left", 0, " 00:00"},
      {"just under an hour", 3599, " 59:59"},
      {"minutes widen past two digits", 6000, " 100:00"},
      {"one minute one second", 61, " 01:01"},
  };
  PlaceBed(10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f->BedTime[kRoom] = c.seconds;
    f->RefreshManagerGrid();
    EXPECT_EQ(Cell(1), c.text);
  }
}

TEST_F(GridDisplay, StatusShowsItsWordOrTheNumber) {
  struct Case {
    int32_t status;
    const char* text;
  };
  // A status without a word is shown as a number at least three characters wide: 7 gets two
  // blanks, -1 gets one, and 1234 is wider and is not cut.
  const Case cases[] = {{stReady, "Ready"}, {stDelay, "Delay"}, {stPause, "Pause"}, {stOn, "ON"},
                        {stDirty, "Dirty"}, {stFan, "Fan"},     {stScan, "SCAN"},   {7, "  7"},
                        {-1, " -1"},        {1234, "1234"}};
  PlaceBed(10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    f->BedStatus[kRoom] = c.status;
    f->RefreshManagerGrid();
    EXPECT_EQ(Cell(2), c.text);
  }
}

TEST_F(GridDisplay, ARoomIsShownWhenItsTypeIsBelowTheLimitAndBlankedOtherwise) {
  struct Case {
    const char* name;
    int32_t type, limit;
    bool present;
  };
  // The rule is type < limit, compared signed. Type -3 under limit 0 is therefore shown, while an
  // unsigned comparison would take it for a huge number and blank the row. Equal values, such as 0
  // and 0, count as no bed.
  const Case cases[] = {
      {"no bed under the narrow limit", btNone, btLimit, false},
      {"no bed counts under the wide limit", btNone, btLimitWide, true},
      {"no bed before the first type request", btNone, 0, false},
      {"type just below the limit", 199, btLimit, true},
      {"type equal to the limit", btLimit, btLimit, false},
      {"type 0 before the first type request", 0, 0, false},
      {"negative type compared signed", -3, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlaceBed(c.type);
    f->TypeLimit = c.limit;
    // Old text in the five columns makes a cell that the refresh skips show up in both outcomes,
    // filled or blanked.
    for (int col = 1; col <= 5; ++col) ManagerForm->StringGrid1.SetCell(col, kRoom, "stale");
    f->RefreshManagerGrid();
    if (c.present) {
      EXPECT_EQ(Cell(3), Format("%3d", c.type));
      EXPECT_EQ(Cell(5), " 30");
      EXPECT_EQ(Cell(4), " 12");
      EXPECT_EQ(Cell(2), "ON");
      EXPECT_EQ(Cell(1), " 12:34");
    } else {
      EXPECT_EQ(Cell(3), "  ----");
      // Only the type column gets the dashes; the other four become empty strings.
      for (int col : {1, 2, 4, 5}) EXPECT_EQ(Cell(col), "") << "column " << col;
    }
  }
}

TEST_F(GridDisplay, EveryRoomRowIsRewrittenAndTheHeadersAndRoomNumbersAreLeft) {
  TStringGrid& grid = ManagerForm->StringGrid1;
  f->BedType[1] = 20;
  f->BedType[64] = 21;
  grid.SetCell(0, 1, "1");
  grid.SetCell(0, 64, "64");
  grid.SetCell(3, 0, "Type");
  // Room 63 has no bed, so this text must give way to the dashes, although its neighbour 64 is
  // filled.
  grid.SetCell(3, 63, "stale");
  f->RefreshTicks = 7;
  // The clock may move to the next second during the refresh, so the time is taken on both sides
  // of it and the label may match either one.
  const std::string time_before = TimeToStrNow();
  f->RefreshManagerGrid();
  const std::string time_after = TimeToStrNow();
  EXPECT_EQ(grid.Cells(3, 1), " 20");
  EXPECT_EQ(grid.Cells(3, 64), " 21");
  EXPECT_EQ(grid.Cells(3, 63), "  ----");
  EXPECT_EQ(grid.Cells(0, 1), "1");
  EXPECT_EQ(grid.Cells(0, 64), "64");
  EXPECT_EQ(grid.Cells(3, 0), "Type");
  EXPECT_EQ(f->RefreshTicks, 0);
  EXPECT_EQ(StatusForm->Label6.Caption(), DateToStrNow());
  const std::string shown = StatusForm->Label7.Caption();
  EXPECT_TRUE(shown == time_before || shown == time_after) << shown;
}

}  // namespace
