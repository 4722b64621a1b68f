// The start- and cancel-session dialogs, opened from the Manager access window's
// room grid (Manager use) and by a direct-access opener (direct use).
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/timer_form.h"
#include "platform/os/beep.h"
#include "platform/text/format.h"
#include "platform/ui/application.h"
#include "startup/setup_form.h"
#include "support/app_env.h"
#include "support/engine_data.h"
#include "windows/cancel_session_form.h"
#include "windows/manager_form.h"
#include "windows/start_session_form.h"

namespace {

std::string SlotText(int room) {
  const TCommandSlot& s = TimerForm->CommandSlots[room];
  return Format("%d %d %d %d %d %d", s.Code, s.Op1, s.Op2, s.Op3, s.Op4, s.Op5);
}

class SessionDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureWindows();
    ResetEngineData();
    // The settings that a start command carries; a test that needs others sets them.
    SetupForm->StartMode = smLampsOff;
    SetupForm->Delay = 0;
    ManagerForm->ListBox1.Clear();
    ManagerForm->ListBox1.Add("Activity Log");
    Application->Boxes.clear();
  }
  void TearDown() override { Application->ModalScript = nullptr; }

  // A bed in the room's tables and its "Max" cell as the grid refresh writes it.
  static void Bed(int room, int32_t type, int32_t facial, int32_t status, int32_t max_time) {
    TimerForm->BedType[room] = type;
    TimerForm->BedFacial[room] = facial;
    TimerForm->BedStatus[room] = status;
    TimerForm->BedMaxTime[room] = max_time;
    ManagerForm->StringGrid1.SetCell(5, room, Format("%3d", max_time));
  }

  // Clicks the room's row; `answer` runs in place of the dialog's loop.
  static void ClickRoom(int room, const std::function<void(TForm&)>& answer) {
    Application->ModalScript = [answer](TForm& form) {
      answer(form);
      return mrNone;
    };
    ManagerForm->StringGrid1.Select(1, room);
  }

  static std::vector<std::string> Log() { return ManagerForm->ListBox1.Lines(); }

  // Every slot as text, to show that nothing changed.
  static std::vector<std::string> AllSlots() {
    std::vector<std::string> slots;
    for (int i = 0; i < CommandSlotCount; ++i) slots.push_back(SlotText(i));
    return slots;
  }
};

struct StartCase {
  const char* name;
  int room;
  int32_t type, facial, max_time;
  uint8_t start_mode, delay;
  const char* minutes;
  bool use_facial, red, ir;  // checked states (also of hidden boxes)
  const char* slot;
  const char* log;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartDialog : public SessionDialogs, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartDialog, YesQueuesTheStartCommandAndLogsItOnTop) {
  const StartCase& c = GetParam();
  Bed(c.room, c.type, c.facial, stReady, c.max_time);
  SetupForm->StartMode = c.start_mode;
  SetupForm->Delay = c.delay;
  std::string proposed;
  bool editable = false;
  ClickRoom(c.room, [&](TForm& form) {
    ASSERT_EQ(&form, StartSessionForm);
    TStartSessionForm& d = *StartSessionForm;
    proposed = d.Edit2.Text();
    editable = !d.Edit1.ReadOnly();
    d.Edit2.SetText(c.minutes);
    d.CheckBox1.SetChecked(c.use_facial);
    d.CheckBox2.SetChecked(c.red);
    d.CheckBox3.SetChecked(c.ir);
    d.BitBtn1.Click();
  });

  EXPECT_EQ(proposed, Format("%3d", c.max_time));
  EXPECT_TRUE(editable);
  EXPECT_EQ(SlotText(c.room), c.slot);
  EXPECT_EQ(Log(), (std::vector<std::string>{c.log, "Activity Log"}));
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, StartDialog,
    ::testing::Values(
        StartCase{"PlainRoom", 4, 10, 0, 30, 1, 3, "20", true, false, false, "30 4 20 1 3 0",
                  "Start Session in Room 4 for 20 minutes "},
        StartCase{"MinutesFromTheGridCell", 4, 10, 0, 30, 1, 3, " 30", true, false, false,
                  "30 4 30 1 3 0", "Start Session in Room 4 for 30 minutes "},
        StartCase{"MinutesAboveTheMaximumGoOutAsZero", 5, 10, 0, 30, 1, 0, "45", true, false, false,
                  "30 5 0 1 0 0", "Start Session in Room 5 for 0 minutes "},
        StartCase{"NegativeMinutesGoOutAsZero", 5, 10, 0, 30, 1, 0, "-5", true, false, false,
                  "30 5 0 1 0 0", "Start Session in Room 5 for 0 minutes "},
        // Its low 32 bits are 30: the number must not wrap into the room's range.
        StartCase{"MinutesBeyond32BitsGoOutAsZero", 5, 10, 0, 30, 1, 0, "4294967326", true, false,
                  false, "30 5 0 1 0 0", "Start Session in Room 5 for 0 minutes "},
        // 1 + optRed + optFacial (hidden but checked) + optHasMinutes = 0x1D
        StartCase{"LampOptionRoom", 6, 36, 0, 30, 1, 0, "20", true, true, false, "27 6 20 29 0 0",
                  "Start Session in Room 6 for 20 minutes "},
        StartCase{"LampOptionRoomZeroMinutes", 6, 36, 0, 30, 1, 0, "0", true, true, false,
                  "27 6 0 25 0 0", "Start Session in Room 6 for 0 minutes "},
        // IR left checked in an earlier type-45 room still counts, hidden: 1 + optIr + 4
        StartCase{"HiddenIrStillCounts", 6, 36, 0, 30, 1, 0, "20", false, false, true,
                  "27 6 20 37 0 0", "Start Session in Room 6 for 20 minutes "},
        StartCase{"IrLampRoom", 8, 45, 0, 30, 0, 2, "10", false, true, true, "27 8 10 52 2 0",
                  "Start Session in Room 8 for 10 minutes "},
        // A start mode of 7 from the store: 7 + optHasMinutes, not 7 | optHasMinutes
        StartCase{"OutOfRangeStartModeIsAdded", 6, 36, 0, 30, 7, 0, "20", false, false, false,
                  "27 6 20 11 0 0", "Start Session in Room 6 for 20 minutes "},
        // StartMode 2 + optFacialRoom = 0x82
        StartCase{"FacialRoomUseFacial", 2, 10, 1, 30, 2, 0, "20", true, false, false,
                  "42 2 20 130 0 0", "Start Session in Room 2 for 20 minutes "},
        StartCase{"FacialRoomWithoutFacial", 2, 10, 1, 30, 2, 0, "20", false, false, false,
                  "42 2 20 2 0 0", "Start Session in Room 2 for 20 minutes "},
        // 1 + optRed + optFacial + optHasMinutes + optFacialRoom = 0x9D
        StartCase{"FacialLampRoom", 3, 37, 1, 30, 1, 0, "20", true, true, false, "42 3 20 157 0 0",
                  "Start Session in Room 3 for 20 minutes "}),
    [](const auto& info) { return std::string(info.param.name); });

// The row sets which option boxes the start dialog shows, also when no dialog
// opens: a room without a bed (or of type 200 and up) opens none.
TEST_F(SessionDialogs, TheRowSetsTheOptionBoxes) {
  using Shown = std::vector<bool>;
  Shown seen;
  auto look = [&](TForm&) {
    const TStartSessionForm& d = *StartSessionForm;
    seen = {d.CheckBox1.Visible(), d.CheckBox2.Visible(), d.CheckBox3.Visible()};
  };
  Bed(8, 45, 1, stReady, 20);
  ClickRoom(8, look);
  EXPECT_EQ(seen, (Shown{true, true, true}));
  Bed(3, 37, 0, stReady, 20);
  ClickRoom(3, look);
  EXPECT_EQ(seen, (Shown{false, true, false}));

  for (const int32_t type : {btNone, 200}) {
    Bed(8, 45, 1, stReady, 20);
    ClickRoom(8, [](TForm&) {});
    Bed(9, type, 0, stReady, 20);
    seen.clear();
    ClickRoom(9, look);
    EXPECT_TRUE(seen.empty()) << type;
    Application->ModalScript = [&](TForm& form) {
      look(form);
      return mrNo;
    };
    StartSessionForm->ShowModal();
    EXPECT_EQ(seen, (Shown{false, false, false})) << type;
  }
}

TEST_F(SessionDialogs, ARoomInAnyOtherStatusOpensTheCancelDialog) {
  const int32_t statuses[] = {stDelay, stPause, stOn, stDirty, stFan, stScan, 7};
  for (const int32_t status : statuses) {
    Bed(7, 10, 0, status, 20);
    TForm* opened = nullptr;
    ClickRoom(7, [&](TForm& form) { opened = &form; });
    EXPECT_EQ(opened, CancelSessionForm) << status;
  }
}

TEST_F(SessionDialogs, CancelAppendsItsLineAtTheBottom) {
  Bed(7, 10, 0, stOn, 20);
  ManagerForm->ListBox1.Insert(0, "Rescan Command");
  bool editable = false;
  ClickRoom(7, [&](TForm&) {
    editable = !CancelSessionForm->Edit1.ReadOnly();
    EXPECT_EQ(CancelSessionForm->Edit1.Text(), "7");
    CancelSessionForm->BitBtn1.Click();
  });
  EXPECT_TRUE(editable);
  EXPECT_EQ(SlotText(7), "30 7 0 0 0 0");
  EXPECT_EQ(Log(), (std::vector<std::string>{"Rescan Command", "Activity Log",
                                             "Cancel Session in Room 7"}));
}

TEST_F(SessionDialogs, NoQueuesNothing) {
  Bed(4, 10, 0, stReady, 30);
  ClickRoom(4, [](TForm&) { StartSessionForm->BitBtn2.Click(); });
  Bed(7, 10, 0, stOn, 20);
  ClickRoom(7, [](TForm&) { CancelSessionForm->BitBtn2.Click(); });
  EXPECT_EQ(AllSlots(), std::vector<std::string>(CommandSlotCount, "0 0 0 0 0 0"));
  EXPECT_EQ(Log(), std::vector<std::string>{"Activity Log"});
}

// The room typed over the proposed one must name a room 1 to 64.
TEST_F(SessionDialogs, ARoomOutsideOneToSixtyFourQueuesNothingInEitherDialog) {
  Bed(4, 10, 0, stReady, 30);
  Bed(7, 10, 0, stOn, 30);
  for (const char* room : {"0", "65", "-3", "abc", ""}) {
    ClickRoom(4, [&](TForm&) {
      StartSessionForm->Edit1.SetText(room);
      StartSessionForm->BitBtn1.Click();
    });
    ClickRoom(7, [&](TForm&) {
      CancelSessionForm->Edit1.SetText(room);
      CancelSessionForm->BitBtn1.Click();
    });
  }
  EXPECT_EQ(AllSlots(), std::vector<std::string>(CommandSlotCount, "0 0 0 0 0 0"));
  EXPECT_EQ(Log(), std::vector<std::string>{"Activity Log"});
}

// The typed room's maximum and facial unit count; the boxes stay the clicked row's.
TEST_F(SessionDialogs, ATypedRoomUsesItsOwnTablesWithTheClickedRowsBoxes) {
  Bed(6, 36, 0, stReady, 30);
  Bed(2, 10, 1, stReady, 15);
  SetupForm->StartMode = 1;
  SetupForm->Delay = 0;
  ClickRoom(6, [](TForm&) {
    TStartSessionForm& d = *StartSessionForm;
    d.Edit1.SetText("2");
    d.Edit2.SetText("20");
    d.CheckBox1.SetChecked(true);
    d.CheckBox2.SetChecked(false);
    d.CheckBox3.SetChecked(false);
    d.BitBtn1.Click();
  });
  // 20 is above room 2's maximum: 0 minutes, so no optHasMinutes; 1 + 0x08 + 0x80.
  EXPECT_EQ(SlotText(2), "42 2 0 137 0 0");
}

// Direct use: the opener makes the room edit read-only and acts on the answer.
TEST_F(SessionDialogs, DirectUseOnlyAnswers) {
  TimerForm->BedMaxTime[4] = 30;
  Application->ModalScript = [](TForm& form) {
    (&form == StartSessionForm ? StartSessionForm->BitBtn1 : CancelSessionForm->BitBtn1).Click();
    return mrNone;
  };
  StartSessionForm->Edit1.SetText("4");
  StartSessionForm->Edit1.SetReadOnly(true);
  StartSessionForm->Edit2.SetText("20");
  EXPECT_EQ(StartSessionForm->ShowModal(), mrYes);
  CancelSessionForm->Edit1.SetText("4");
  CancelSessionForm->Edit1.SetReadOnly(true);
  EXPECT_EQ(CancelSessionForm->ShowModal(), mrYes);
  EXPECT_EQ(AllSlots(), std::vector<std::string>(CommandSlotCount, "0 0 0 0 0 0"));
  EXPECT_EQ(Log(), std::vector<std::string>{"Activity Log"});

  // A later Manager use has an editable room edit again.
  Bed(4, 10, 0, stReady, 30);
  SetupForm->StartMode = 0;
  ClickRoom(4, [](TForm&) { StartSessionForm->BitBtn1.Click(); });
  EXPECT_FALSE(StartSessionForm->Edit1.ReadOnly());
  EXPECT_EQ(SlotText(4), "30 4 30 0 0 0");
}

TEST_F(SessionDialogs, EveryShowingBeepsOnce) {
  Application->ModalScript = [](TForm&) { return mrNo; };
  const int before = MessageBeepCount();
  StartSessionForm->ShowModal();
  StartSessionForm->ShowModal();
  CancelSessionForm->ShowModal();
  EXPECT_EQ(MessageBeepCount() - before, 3);
}

TEST_F(SessionDialogs, Screenshots) {
  Bed(8, 45, 1, stReady, 20);
  ClickRoom(8, [](TForm& form) {
    Screenshot(form, "start_session_form");
    StartSessionForm->BitBtn2.Click();
  });
  Bed(7, 10, 0, stOn, 20);
  ClickRoom(7, [](TForm& form) {
    Screenshot(form, "cancel_session_form");
    CancelSessionForm->BitBtn2.Click();
  });
}

}  // namespace
