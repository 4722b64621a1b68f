#include "windows/parameter_form.h"

#include "engine/timer_form.h"
#include "platform/text/convert.h"
#include "platform/text/format.h"
#include "platform/ui/application.h"
#include "windows/change_param.h"

TParameterForm* ParameterForm = nullptr;
HANDLE InstanceMutex = 0;

TParameterForm::TParameterForm()
    : TForm("ParameterForm", "Timer Parameter Access"),
      StringGrid1(this, "StringGrid1", 0, 0, 533, 273, 101, 129, 1, 1, TTabOrder{0}),
      Bevel1(this, "Bevel1", 8, 288, 513, 41),
      BitBtn1(this, "BitBtn1", 432, 296, 75, 25, "&Close", bkClose, TTabOrder{1}),
      Label1(this, "Label1", 24, 304, 0, 0, "Label1"),
      Label2(this, "Label2", 232, 304, 0, 0, "Password:"),
      Edit1(this, "Edit1", 288, 296, 121, 21, "", TTabOrder{2}) {
  SetBorderIcons(biSystemMenu | biMinimize);
  SetSize(541, 375);
  SetPosition(poScreenCenter);
  SetColor(clBtnFace);
  SetFont(TFont{});
  StringGrid1.SetAlign(alTop);
  StringGrid1.SetFont({"MS Sans Serif", 10, clWindowText, fsNone});
  StringGrid1.SetDefaultRowHeight(20);
  StringGrid1.SetAccessibleName("Bed Parameters");
  StringGrid1.Select(1, 1);  // the current cell starts at the first bed's first parameter
  Edit1.SetPasswordChar('*');
  StringGrid1.OnClick = [this] { StringGrid1Click(); };
  BitBtn1.OnClick = [this] { BitBtn1Click(); };
  OnHide = [this] { FormHide(); };
  FormCreate();
}

// The single-instance guard.
void TParameterForm::FormCreate() {
  InstanceMutex = CreateMutexA(nullptr, true, "Velto2000");
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    if (InstanceMutex) CloseHandle(InstanceMutex);
    Application->MessageBox("Velto 2000 Already Loaded", Application->Title(), MB_OK);
    Application->Terminate();
  }
}

void TParameterForm::ReleaseInstanceMutex() {
  ReleaseMutex(InstanceMutex);  // an empty handle fails, and that is ignored
  CloseHandle(InstanceMutex);
}

// Any click stops a running upload after its current parameter. Behind the lock it
// opens the change dialog for the clicked bed and parameter.
//
// The engine keeps one pending change, and sends the bed, parameter and value that
// the dialog's OK took together. A click that passes the lock while a confirmed
// change still waits for the engine withdraws that change while the dialog is open
// and puts it back unless the new one is confirmed, which replaces it.
void TParameterForm::StringGrid1Click() {
  TTimerForm& f = *TimerForm;
  f.StopUploadRequest = 1;
  if (StrToIntLoose(Edit1.Text()) != f.BedParams[LockBed][LockParam]) return;
  const int col = StringGrid1.Col(), row = StringGrid1.Row();
  if (col < 1 || row < 1) return;  // a header cell names no bed parameter

  const bool pending = f.ParamChangeRequest == 1;
  const uint8_t pendingBed = f.ParamChangeBed, pendingNo = f.ParamChangeNo;
  if (pending) f.ParamChangeRequest = 0;

  f.ParamChangeNo = static_cast<uint8_t>(col);
  f.ParamChangeBed = static_cast<uint8_t>(row);
  ChangeParam->Label1.SetCaption(
      Format("Change Parameter %d on Bed %d to:", f.ParamChangeNo, f.ParamChangeBed));
  // Rows past the last bed hold no value: they propose 0.
  const int value = row <= RoomCount ? f.BedParams[row][col] : 0;
  ChangeParam->Edit1.SetText(Format("%d", value));
  ChangeParam->ShowModalForBed(row == LockBed && col == LockParam);

  if (pending && f.ParamChangeRequest != 1) {
    f.ParamChangeBed = pendingBed;
    f.ParamChangeNo = pendingNo;
    f.ParamChangeRequest = 1;
  }
}

void TParameterForm::BitBtn1Click() { Hide(); }

// However the window is hidden: the upload stops and the password must be typed again.
void TParameterForm::FormHide() {
  TimerForm->StopUploadRequest = 1;
  Edit1.SetText("");
}
