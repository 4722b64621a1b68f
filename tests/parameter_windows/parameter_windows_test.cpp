// The bed parameter window with its change dialog (both uses), and the Manager
// parameter list with its change dialog.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "parameters/param_env.h"
#include "support/app_env.h"
#include "support/engine_data.h"
#include "windows/manager_form.h"

namespace {

std::string SlotText(const TCommandSlot& s) {
  return Format("%d %d %d %d %d %d", s.Code, s.Op1, s.Op2, s.Op3, s.Op4, s.Op5);
}

class ParameterWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureWindows();
    ResetEngineData();
    ResetParameters();
    ManagerForm->ListBox1.Clear();
    ManagerForm->ListBox1.Add("Activity Log");
  }
  void TearDown() override {
    Application->ModalScript = nullptr;
    ResetParameters();
  }
};

// ---- The bed parameter window's lock

struct LockCase {
  const char* name;
  uint16_t lock;
  const char* password;
  bool opens;
};
void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }

class Lock : public ParameterWindows, public ::testing::WithParamInterface<LockCase> {};

// The password is compared as a number with bed 1's parameter 6; every click stops
// a running upload, whether the dialog opens or not.
TEST_P(Lock, OpensTheDialogOnlyForTheLockValue) {
  const LockCase& c = GetParam();
  TimerForm->BedParams[LockBed][LockParam] = c.lock;
  EXPECT_EQ(ClickBedCell(c.password, 3, 2), c.opens);
  EXPECT_EQ(TimerForm->StopUploadRequest, 1);
  EXPECT_EQ(TimerForm->ParamChangeRequest, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Passwords, Lock,
    ::testing::Values(LockCase{"Exact", 42, "42", true}, LockCase{"LeadingZeros", 42, "0042", true},
                      LockCase{"LeadingBlank", 42, " 42", true},
                      LockCase{"TrailingLetters", 42, "42abc", true},
                      LockCase{"Wrong", 42, "41", false},
                      LockCase{"EmptyAgainstALock", 42, "", false},
                      LockCase{"EmptyOpensTheZeroLock", 0, "", true},
                      LockCase{"LettersOpenTheZeroLock", 0, "abc", true},
                      LockCase{"65536AboveTheLockNeverOpens", 42, "65578", false},
                      LockCase{"MinusOneIsNot65535", 65535, "-1", false},
                      // The low 32 bits of these are 42 and 65535.
                      LockCase{"Beyond32BitsNeverOpens", 42, "4294967338", false},
                      LockCase{"FarBelowNeverOpens", 65535, "-4294901761", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The change dialog in bed-parameter use

TEST_F(ParameterWindows, AClickProposesTheBedsValueAndOkRequestsTheChange) {
  TimerForm->BedParams[3][7] = 3007;
  std::string prompt, entry;
  char mask = 'x';
  EXPECT_TRUE(ClickBedCell("0", 7, 3, [&] {
    prompt = ChangeParam->Label1.Caption();
    entry = ChangeParam->Edit1.Text();
    mask = ChangeParam->Edit1.PasswordChar();
    ChangeParam->Edit1.SetText("3100");
    ChangeParam->BitBtn1.Click();
  }));
  EXPECT_EQ(prompt, "Change Parameter 7 on Bed 3 to:");
  EXPECT_EQ(entry, "3007");
  EXPECT_EQ(mask, '\0');
  EXPECT_EQ(TimerForm->ParamChangeNo, 7);
  EXPECT_EQ(TimerForm->ParamChangeBed, 3);
  EXPECT_EQ(TimerForm->ParamChangeRequest, 1);
  EXPECT_EQ(ChangeParam->ConfirmedEntry(), "3100");
  EXPECT_EQ(ChangeParam->ConfirmedBed(), 3);
  EXPECT_EQ(ChangeParam->ConfirmedNo(), 7);
}

TEST_F(ParameterWindows, CancelRequestsNothing) {
  EXPECT_TRUE(ClickBedCell("0", 7, 3, [] { ChangeParam->BitBtn2.Click(); }));
  EXPECT_EQ(TimerForm->ParamChangeRequest, 0);
}

// The lock value's cell: the entry holds the value but shows it masked, OK without
// typing confirms it unchanged, and nothing of it stays readable afterwards.
TEST_F(ParameterWindows, TheLockValueIsProposedMaskedAndConfirmedUnchanged) {
  TimerForm->BedParams[LockBed][LockParam] = 4242;
  char mask = '\0';
  std::string entry;
  EXPECT_TRUE(ClickBedCell("4242", LockParam, LockBed, [&] {
    mask = ChangeParam->Edit1.PasswordChar();
    entry = ChangeParam->Edit1.Text();
    ChangeParam->BitBtn1.Click();
  }));
  EXPECT_EQ(mask, '*');
  EXPECT_EQ(entry, "4242");
  EXPECT_EQ(ChangeParam->ConfirmedEntry(), "4242");
  EXPECT_EQ(ChangeParam->Edit1.PasswordChar(), '\0');
  EXPECT_EQ(ChangeParam->Edit1.Text(), "");
  EXPECT_EQ(ParameterForm->Edit1.PasswordChar(), '*');
}

// Rows past the last bed hold no value; the change goes to that row number.
TEST_F(ParameterWindows, ARowPastTheLastBedProposesZero) {
  std::string entry;
  EXPECT_TRUE(ClickBedCell("", 100, 128, [&] {
    entry = ChangeParam->Edit1.Text();
    ChangeParam->BitBtn1.Click();
  }));
  EXPECT_EQ(entry, "0");
  EXPECT_EQ(TimerForm->ParamChangeBed, 128);
  EXPECT_EQ(TimerForm->ParamChangeNo, 100);
}

// A header cell is fixed: the click selects nothing and runs no handler, so a
// running upload goes on.
TEST_F(ParameterWindows, AHeaderClickOpensNothing) {
  EXPECT_FALSE(ClickBedCell("", 5, 0));
  EXPECT_FALSE(ClickBedCell("", 0, 5));
  EXPECT_EQ(TimerForm->StopUploadRequest, 0);
}

// A further click while a confirmed change waits for the engine: the waiting change
// is withdrawn while the dialog is open, comes back on Cancel, and is replaced on OK.
TEST_F(ParameterWindows, AFurtherClickKeepsOrReplacesTheWaitingChange) {
  ConfirmChange(2, 5, "11");
  int open_request = -1;
  ClickBedCell("", 7, 3, [&] {
    open_request = TimerForm->ParamChangeRequest;
    ChangeParam->Edit1.SetText("99");
    ChangeParam->BitBtn2.Click();
  });
  EXPECT_EQ(open_request, 0);
  EXPECT_EQ(TimerForm->ParamChangeRequest, 1);
  EXPECT_EQ(TimerForm->ParamChangeBed, 2);
  EXPECT_EQ(TimerForm->ParamChangeNo, 5);
  EXPECT_EQ(ChangeParam->ConfirmedEntry(), "11");
  EXPECT_EQ(ChangeParam->ConfirmedBed(), 2);
  EXPECT_EQ(ChangeParam->ConfirmedNo(), 5);

  ConfirmChange(3, 7, "22");
  EXPECT_EQ(TimerForm->ParamChangeRequest, 1);
  EXPECT_EQ(TimerForm->ParamChangeBed, 3);
  EXPECT_EQ(TimerForm->ParamChangeNo, 7);
  EXPECT_EQ(ChangeParam->ConfirmedEntry(), "22");
}

// ---- The change dialog in direct use

// Opened with plain ShowModal, OK only closes with its result, in plain digits,
// even right after a masked bed-parameter showing and with a change waiting.
TEST_F(ParameterWindows, InDirectUseOkOnlyClosesWithTheResult) {
  TimerForm->BedParams[LockBed][LockParam] = 7;
  ConfirmChange(LockBed, LockParam, "7");
  TimerForm->ParamChangeRequest = 0;
  ConfirmChange(4, 9, "123");
  char mask = 'x';
  AnswerModal([&](TForm&) {
    mask = ChangeParam->Edit1.PasswordChar();
    ChangeParam->BitBtn1.Click();
  });
  ChangeParam->Label1.SetCaption("Change Parameter 9 to:");
  ChangeParam->Edit1.SetText("555");
  TimerForm->ParamChangeRequest = 0;
  EXPECT_EQ(ChangeParam->ShowModal(), mrOk);
  EXPECT_EQ(mask, '\0');
  EXPECT_EQ(TimerForm->ParamChangeRequest, 0);
  EXPECT_EQ(ChangeParam->Edit1.Text(), "555");
  EXPECT_EQ(ChangeParam->ConfirmedEntry(), "123");
}

// ---- Closing the bed parameter window

TEST_F(ParameterWindows, CloseHidesStopsTheUploadAndForgetsThePassword) {
  TimerForm->BedParams[LockBed][LockParam] = 42;
  ParameterForm->Show();
  ParameterForm->Edit1.SetText("42");
  ParameterForm->BitBtn1.Click();
  EXPECT_FALSE(ParameterForm->IsVisible());
  EXPECT_EQ(TimerForm->StopUploadRequest, 1);
  EXPECT_EQ(ParameterForm->Edit1.Text(), "");

  ParameterForm->Show();
  EXPECT_FALSE(ClickBedCell(ParameterForm->Edit1.Text(), 3, 2));
}

// ---- The Manager parameter list

TEST_F(ParameterWindows, AListClickProposesTheValueAndLogsBeforeTheDialog) {
  TimerForm->ManagerParams[5] = 65535;
  std::string prompt, entry;
  std::vector<std::string> log_when_open;
  AnswerModal([&](TForm& form) {
    ASSERT_EQ(&form, ChangeManagerParam);
    prompt = ChangeManagerParam->Label1.Caption();
    entry = ChangeManagerParam->Edit1.Text();
    log_when_open = ManagerForm->ListBox1.Lines();
    ChangeManagerParam->BitBtn2.Click();
  });
  ManagerParamsForm->StringGrid1.Select(0, 6);
  EXPECT_EQ(prompt, "Change Manager Parameter# 5 to:");
  EXPECT_EQ(entry, "65535");
  EXPECT_EQ(log_when_open, (std::vector<std::string>{"Activity Log", "Change Parameter 5"}));
  EXPECT_EQ(SlotText(TimerForm->CommandSlots[ManagerSlot]), "0 0 0 0 0 0");  // Cancel
}

struct ManagerParamCase {
  const char* name;
  int row;
  const char* entry;
  const char* slot;
};
void PrintTo(const ManagerParamCase& c, std::ostream* os) { *os << c.name; }

class ManagerParamOk : public ParameterWindows,
                       public ::testing::WithParamInterface<ManagerParamCase> {};

// OK replaces whatever Manager-wide command slot 0 still holds: index, high byte,
// low byte, 0, 0, Code 40.
TEST_P(ManagerParamOk, QueuesTheSetCommandInSlotZero) {
  const ManagerParamCase& c = GetParam();
  TimerForm->CommandSlots[ManagerSlot] = {cmdRescanTimers, 9, 9, 9, 9, 9};
  AnswerModal([&](TForm&) {
    ChangeManagerParam->Edit1.SetText(c.entry);
    ChangeManagerParam->BitBtn1.Click();
  });
  ManagerParamsForm->StringGrid1.Select(1, c.row);
  EXPECT_EQ(SlotText(TimerForm->CommandSlots[ManagerSlot]), c.slot);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ManagerParamOk,
    ::testing::Values(ManagerParamCase{"Plain", 6, "300", "40 5 1 44 0 0"},
                      ManagerParamCase{"Above65535", 6, "70000", "40 5 17 112 0 0"},
                      ManagerParamCase{"MinusOne", 6, "-1", "40 5 255 255 0 0"},
                      ManagerParamCase{"EmptyIsZero", 6, "", "40 5 0 0 0 0"},
                      ManagerParamCase{"LastRowIsParameter63", 64, "1", "40 63 0 1 0 0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParameterWindows, AListHeaderClickOpensNothing) {
  bool opened = false;
  AnswerModal([&](TForm&) { opened = true; });
  ManagerParamsForm->StringGrid1.Select(1, 0);
  EXPECT_FALSE(opened);
  EXPECT_EQ(ManagerForm->ListBox1.Count(), 1);
}

// ---- Screenshots

TEST_F(ParameterWindows, Screenshots) {
  TStringGrid& beds = ParameterForm->StringGrid1;
  beds.SetCell(0, 0, "Bed");
  for (int p = 1; p <= 100; ++p) beds.SetCell(p, 0, Format("Param %d", p));
  for (int b = 1; b <= 64; ++b) beds.SetCell(0, b, Format("%d", b));
  for (int b = 1; b <= 8; ++b)
    for (int p = 1; p <= 8; ++p) beds.SetCell(p, b, Format("%d", b * 1000 + p));
  beds.SetCell(LockParam, LockBed, LockMaskText);
  ParameterForm->Label1.SetCaption("Parameters Received");
  ParameterForm->Show();
  ParameterForm->Edit1.SetText("1234");
  Screenshot(*ParameterForm, "parameter_form");

  TimerForm->BedParams[3][7] = 3007;
  ClickBedCell("0", 7, 3, [] { Screenshot(*ChangeParam, "change_param"); });
  ParameterForm->Hide();

  TStringGrid& list = ManagerParamsForm->StringGrid1;
  list.SetCell(0, 0, "P#");
  list.SetCell(1, 0, "Data");
  for (int i = 0; i < 64; ++i) {
    list.SetCell(0, i + 1, Format("%d", i));
    TimerForm->ManagerParams[i] = static_cast<uint16_t>(100 + i);
    list.SetCell(1, i + 1, Format("%d", 100 + i));
  }
  ManagerParamsForm->Show();
  Screenshot(*ManagerParamsForm, "manager_params_form");
  AnswerModal([](TForm&) { Screenshot(*ChangeManagerParam, "change_manager_param"); });
  ManagerParamsForm->StringGrid1.Select(1, 6);
  ManagerParamsForm->Hide();
}

}  // namespace
