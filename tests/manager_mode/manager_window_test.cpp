// The Manager access window's menu commands, Clear Log and hiding.
#include <QWidget>

#include "manager_env.h"
#include "windows/manager_params_form.h"

namespace {

using ManagerWindow = ManagerModeTest;

// In state 112 the engine is mid-cycle, so the click leaves only a flag that a later idle poll
// takes up. The fixture left Timer1 off, and the handler does not switch it on here.
TEST_F(ManagerWindow, DownloadDuringPollingOnlyRaisesTheRequest) {
  TimerForm->EngineState = 112;
  ManagerForm->DownloadProgramtoMAnager1.Click();
  EXPECT_EQ(TimerForm->DownloadRequest, 1);
  EXPECT_EQ(TimerForm->EngineState, 112);
  EXPECT_FALSE(TimerForm->Timer1.Enabled());
  EXPECT_EQ(Log().at(0), "Download Manager Program Command");
}

// From esIdle no poll is coming that would see the flag, so the same click also sets the state to
// esDownload and switches Timer1 on.
TEST_F(ManagerWindow, DownloadWhileIdleStartsTheEngineItself) {
  TimerForm->EngineState = esIdle;
  ManagerForm->DownloadProgramtoMAnager1.Click();
  EXPECT_EQ(TimerForm->DownloadRequest, 1);
  EXPECT_EQ(TimerForm->EngineState, esDownload);
  EXPECT_TRUE(TimerForm->Timer1.Enabled());
}

TEST_F(ManagerWindow, EditManagerSetupPlacesTheListBesideTheWindowOrCentred) {
  ManagerForm->Show();
  ManagerForm->SetLeft(10);
  ManagerForm->SetTop(20);
  // At 1280 the list goes beside the window; the 800 set further down makes the same command
  // centre it. TearDown puts the override back to 0.
  Screen->WidthOverride = 1280;
  ManagerForm->EditManagerSetup1.Click();
  EXPECT_TRUE(ManagerParamsForm->IsVisible());
  EXPECT_EQ(ManagerParamsForm->Top(), 20);
  // Two pixels right of the window's outer width, its frame's, not its client area's.
  const QRect frame = ManagerForm->Native()->frameGeometry();
  EXPECT_GT(ManagerForm->Width(), 597);
  EXPECT_GE(ManagerForm->Width(), frame.width());
  // With the left edge at 10, a window 605 wide would put the list at 617.
  EXPECT_EQ(ManagerParamsForm->Left(), 10 + ManagerForm->Width() + 2);
  EXPECT_EQ(TimerForm->ManagerParamsRequest, 1);

  // Chosen again: placed again, a fresh read, a second line.
  ManagerParamsForm->SetLeft(500);
  // Cleared by hand because no engine tick runs here to serve it; the 1 expected below can then
  // come only from the second click.
  TimerForm->ManagerParamsRequest = 0;
  ManagerForm->EditManagerSetup1.Click();
  EXPECT_EQ(ManagerParamsForm->Left(), 10 + ManagerForm->Width() + 2);
  EXPECT_EQ(TimerForm->ManagerParamsRequest, 1);
  EXPECT_EQ(Log(), (std::vector<std::string>{"Edit Manager Params", "Edit Manager Params"}));

  // A narrow screen: centred, also when the list is shown already.
  Screen->WidthOverride = 800;
  // Integer halves: a list 300 wide would start at 250.
  const int centre_left = (800 - ManagerParamsForm->Width()) / 2;
  const int centre_top = (Screen->Height() - ManagerParamsForm->Height()) / 2;
  ManagerForm->EditManagerSetup1.Click();
  EXPECT_EQ(ManagerParamsForm->Left(), centre_left);
  EXPECT_EQ(ManagerParamsForm->Top(), centre_top);
  // The click above met a list that was already shown. Hiding it and moving it to 500 makes the
  // next click both show it and centre it again.
  ManagerParamsForm->Hide();
  ManagerParamsForm->SetLeft(500);
  ManagerForm->EditManagerSetup1.Click();
  EXPECT_TRUE(ManagerParamsForm->IsVisible());
  EXPECT_EQ(ManagerParamsForm->Left(), centre_left);
  EXPECT_EQ(ManagerParamsForm->Top(), centre_top);
  ManagerParamsForm->Hide();
  ManagerForm->Hide();
}

// Slot 0's operands stay: a waiting Manager-wide command loses its code.
TEST_F(ManagerWindow, RescanAndConfirmedAutoAddressWriteOnlySlotZerosCode) {
  // The waiting command has code 40. Rescan overwrites that with 32 and Auto Address overwrites it
  // again with 41, so the slot holds only the command chosen last.
  TimerForm->CommandSlots[ManagerSlot] = {cmdSetManagerParam, 5, 1, 44, 0, 0};
  ManagerForm->ResetManager2.Click();
  EXPECT_EQ(Slot(TimerForm->CommandSlots[ManagerSlot]), "32 5 1 44 0 0");
  EXPECT_EQ(Log().at(0), "Rescan Command");

  ManagerForm->AutoAddressEntireSystem1.Click();
  EXPECT_EQ(Slot(TimerForm->CommandSlots[ManagerSlot]), "41 5 1 44 0 0");
  EXPECT_EQ(Log().at(0), "Auto Address Command");
  // Rescan asks nothing: the single box is Auto Address's, answered with IDOK by the script that
  // ResetEngine installs.
  ASSERT_EQ(Application->Boxes.size(), 1u);
  EXPECT_EQ(Application->Boxes[0].Text,
            "Proceed with Auto Address of entire system? (Make sure there are no active sessions)");
  EXPECT_EQ(Application->Boxes[0].Caption, "Auto Address");
  EXPECT_EQ(Application->Boxes[0].Flags, MB_OKCANCEL);
}

// Code 0 is an empty slot, so after IDCANCEL there is nothing for an idle poll to send, and no log
// line claims otherwise.
TEST_F(ManagerWindow, AutoAddressCancelledChangesNothing) {
  Application->BoxScript = [](const TBoxRecord&) { return IDCANCEL; };
  ManagerForm->AutoAddressEntireSystem1.Click();
  EXPECT_EQ(TimerForm->CommandSlots[ManagerSlot].Code, 0);
  EXPECT_TRUE(Log().empty());
}

// Upload uses a request flag rather than a command slot. Comparing the whole log also shows that
// one click adds exactly one line.
TEST_F(ManagerWindow, UploadRaisesItsRequest) {
  ManagerForm->UploadParamatersfromBeds1.Click();
  EXPECT_EQ(TimerForm->UploadParamsRequest, 1);
  EXPECT_EQ(Log(), std::vector<std::string>{"Upload Bed Params Command"});
}

TEST_F(ManagerWindow, ClearLogEmptiesTheListAndHidingAsksForTheClose) {
  ManagerForm->ListBox1.Add("Activity Log");
  ManagerForm->Button1.Click();
  EXPECT_TRUE(Log().empty());
  ManagerForm->ListBox1.Insert(0, "Rescan Command");
  EXPECT_EQ(Log(), std::vector<std::string>{"Rescan Command"});

  ManagerForm->Show();
  // Closing the window raises a request for the engine; an idle poll turns it into esClose once no
  // slot or parameter change is waiting.
  ManagerForm->Close();
  EXPECT_EQ(TimerForm->CloseRequest, 1);
}

}  // namespace
