#include "windows/velto_direct.h"

#include "engine/timer_form.h"
#include "platform/text/convert.h"
#include "platform/text/datetime.h"
#include "platform/text/format.h"
#include "startup/setup_form.h"
#include "windows/cancel_session_form.h"
#include "windows/change_param.h"
#include "windows/start_session_form.h"

TVeltoDirect* VeltoDirect = nullptr;

namespace {
constexpr int kParamCount = 64;  // grid columns: parameters 0 to 63

// The report's layout, in printer device pixels.
constexpr int kReportLeft = 10;
constexpr int kReportRightColumn = 500;
constexpr int kReportFirstParamLine = 151;
constexpr int kReportParamPitch = 25;  // per parameter number; two share a row
}  // namespace

TVeltoDirect::TVeltoDirect()
    : TForm("VeltoDirect", "Velto Direct"),
      Panel2(this, "Panel2", 16, 16, 564, 201, "", TTabOrder{0}),
      GroupBox1(&Panel2, "GroupBox1", 16, 16, 153, 169, " Timer Stats: ", TTabOrder{0}),
      Label1(&GroupBox1, "Label1", 8, 24, 0, 0, "Bed Number:"),
      Label2(&GroupBox1, "Label2", 8, 48, 0, 0, "Session Time:"),
      Label3(&GroupBox1, "Label3", 8, 72, 0, 0, "Status:"),
      Label4(&GroupBox1, "Label4", 8, 96, 0, 0, "Type:"),
      Label5(&GroupBox1, "Label5", 8, 120, 0, 0, "Version:"),
      Label6(&GroupBox1, "Label6", 8, 144, 0, 0, "Max Time:"),
      Label7(&Panel2, "Label7", 192, 24, 0, 0, "Updating Timer Parameter:  0"),
      Button1(&Panel2, "Button1", 520, 40, 35, 73, "Print", TTabOrder{6}),
      BitBtn1(&Panel2, "BitBtn1", 200, 144, 137, 41, "Start/Stop Session", bkCustom, TTabOrder{2}),
      Label8(&Panel2, "Label8", 368, 144, 0, 0, "Max Parameter to Retrieve: "),
      Edit1(&Panel2, "Edit1", 504, 136, 33, 21, "0", TTabOrder{1}),
      UpDown2(&Panel2, "UpDown2", 537, 136, 12, 21, TTabOrder{5}),
      Label9(&Panel2, "Label9", 392, 168, 0, 0, "Change Bed Number:"),
      Edit2(&Panel2, "Edit2", 504, 160, 33, 21, "1", TTabOrder{3}),
      UpDown1(&Panel2, "UpDown1", 537, 160, 12, 21, TTabOrder{4}),
      // Made after the panel, so that it lies above it.
      StringGrid1(this, "StringGrid1", 208, 56, 321, 73, kParamCount, 2, 0, 1, TTabOrder{1}) {
  SetBorderStyle(bsSingle);
  SetBorderIcons(biSystemMenu | biMinimize);
  SetClientSize(597, 233);
  SetPosition(poScreenCenter);
  SetColor(clBtnFace);
  SetFont(TFont{});

  Panel2.SetColor(clAqua);
  Edit1.SetReadOnly(true);
  UpDown2.SetRange(0, 63);
  UpDown2.SetPosition(0);
  UpDown2.SetAssociate(&Edit1);
  Edit2.SetReadOnly(true);
  UpDown1.SetRange(1, 64);
  UpDown1.SetPosition(1);
  UpDown1.SetAssociate(&Edit2);
  StringGrid1.SetDefaultColWidth(50);
  StringGrid1.SetDefaultRowHeight(25);
  StringGrid1.SetScrollBars(ssHorizontal);
  StringGrid1.SetFont(TFont{});
  StringGrid1.SetAccessibleName("Timer Parameters");

  StringGrid1.OnClick = [this] { StringGrid1Click(); };
  UpDown1.OnClick = [this] { UpDown1Click(); };
  BitBtn1.OnClick = [this] { BitBtn1Click(); };
  Button1.OnClick = [this] { Button1Click(); };
  OnHide = [this] { FormHide(); };
}

// Asks for a new value of the clicked column's parameter; the engine sends it.
void TVeltoDirect::StringGrid1Click() {
  const int c = StringGrid1.Col();
  if (c < 0 || c >= kParamCount) return;  // no cell selected
  TTimerForm& f = *TimerForm;
  ChangeParam->Label1.SetCaption(Format("Change Parameter %d on Bed %d to:", c, f.DirectBed));
  ChangeParam->Edit1.SetText(Format("%d", f.DirectParams[c]));
  // Any answer but OK leaves the engine's change fields as they were.
  if (ChangeParam->ShowModal() != mrOk) return;
  // The value before the number: the engine looks at the number.
  f.DirectChangeValue = StrToIntLoose(ChangeParam->Edit1.Text());
  f.DirectChangeNo = c;
}

// The old bed's values must not show under the new bed's number.
void TVeltoDirect::UpDown1Click() {
  TTimerForm& f = *TimerForm;
  f.DirectBed = StrToIntLoose(Edit2.Text());
  // Until the engine reads a parameter again, a click on its column proposes 0 in the change
  // dialog.
  for (int32_t& value : f.DirectParams) value = 0;
}

// The timer's status picks the dialog: a ready timer gets the start dialog, any other the cancel
// dialog. The read-only room edit marks direct use, so ManagerUseRoom returns 0 and the start
// dialog's own Yes handler queues no command; the request is written here, after the dialog
// closes.
void TVeltoDirect::BitBtn1Click() {
  TTimerForm& f = *TimerForm;
  if (f.DirectType == 0) return;  // no timer id read yet
  const std::string bed = Format("%d", f.DirectBed);
  if (f.DirectStatus != stReady) {
    CancelSessionForm->Edit1.SetText(bed);
    CancelSessionForm->Edit1.SetReadOnly(true);
    if (CancelSessionForm->ShowModal() == mrYes) f.DirectSessionRequest = drStop;
    return;
  }
  StartSessionForm->Edit1.SetText(bed);
  StartSessionForm->Edit1.SetReadOnly(true);
  StartSessionForm->Edit2.SetText(Format("%d", f.DirectMaxTime));
  StartSessionForm->CheckBox1.SetVisible(false);
  if (StartSessionForm->ShowModal() != mrYes) return;
  const int32_t minutes = StrToIntLoose(StartSessionForm->Edit2.Text());
  // A time outside the range is sent as drStop instead of being cut to the limit: with a maximum
  // of 20, 15 requests 15, while 21 or -1 requests drStop.
  f.DirectSessionRequest = minutes > f.DirectMaxTime || minutes < 0 ? drStop : minutes;
}

// Hiding the window by whatever route asks the engine to end the link.
void TVeltoDirect::FormHide() { TimerForm->CloseRequest = 1; }

void TVeltoDirect::Button1Click() {
  PrinterSetupDialog1.Execute();  // its answer does not matter
  // Cancelling here returns before BeginDoc, so no print job is started.
  if (!PrintDialog1.Execute()) return;
  TPrinter& printer = *Printer();
  printer.BeginDoc();
  DrawReport(printer.Canvas());
  printer.EndDoc();
}

// The parameter values are taken as text from the grid's value row, so the page shows what the
// window shows; the bed type, version and maximum time come from the engine's fields.
void TVeltoDirect::DrawReport(TCanvas& page) {
  const TTimerForm& f = *TimerForm;
  page.TextOut(
      kReportLeft, 1,
      Format("Velto Direct Access Report: %s  %s", DateToStrNow().c_str(), TimeToStrNow().c_str()));
  page.TextOut(
      kReportLeft, 51,
      Format("Number Dialed: %s", SetupForm->ApdPhoneNumberSelector1.SelectedNumber.c_str()));
  page.TextOut(kReportLeft, 101,
               Format("Bed Type: %d, Version: %d, Max Time: %d", f.DirectType, f.DirectVersion,
                      f.DirectMaxTime));
  const int bound = StrToIntLoose(Edit1.Text());
  // Each pass prints an even parameter and the odd one after it, so a bound of 4 prints 0 to 5.
  // The last possible i is 62, which keeps i + 1 within the grid's 64 columns.
  for (int i = 0; i <= bound && i < kParamCount; i += 2) {
    // As i grows by 2, rows lie 50 pixels apart: i = 0 gives 151, i = 2 gives 201, and i = 62
    // gives 1701.
    const int y = kReportFirstParamLine + kReportParamPitch * i;
    page.TextOut(kReportLeft, y, Format("Param# %2d:   %s", i, StringGrid1.Cells(i, 1).c_str()));
    page.TextOut(kReportRightColumn, y,
                 Format("Param# %2d:   %s", i + 1, StringGrid1.Cells(i + 1, 1).c_str()));
  }
}
