// The Manager access window's handlers: each writes a request into the engine's
// data, logs its line and returns; the engine takes the request up at an idle poll.
#include <algorithm>
#include <iterator>

#include "engine/timer_form.h"
#include "platform/text/format.h"
#include "platform/ui/application.h"
#include "windows/cancel_session_form.h"
#include "windows/manager_form.h"
#include "windows/manager_params_form.h"
#include "windows/start_session_form.h"

namespace {

// Bed types whose timer drives the red lamp option (btIrLamp also the IR one).
constexpr int32_t LampOptionTypes[] = {36, 37, 43, btIrLamp};

bool InLampOptionTypes(int32_t type) {
  return std::ranges::find(LampOptionTypes, type) != std::end(LampOptionTypes);
}

}  // namespace

void TManagerForm::BindHandlers() {
  DownloadProgramtoMAnager1.OnClick = [this] { DownloadProgramtoMAnager1Click(); };
  EditManagerSetup1.OnClick = [this] { EditManagerSetup1Click(); };
  ResetManager2.OnClick = [this] { ResetManager2Click(); };
  AutoAddressEntireSystem1.OnClick = [this] { AutoAddressEntireSystem1Click(); };
  UploadParamatersfromBeds1.OnClick = [this] { UploadParamatersfromBeds1Click(); };
  Button1.OnClick = [this] { Button1Click(); };
  StringGrid1.OnClick = [this] { StringGrid1Click(); };
  OnHide = [this] { FormHide(); };
}

// While the engine is idle with the link still open (no program in the Manager, or
// an image that did not open) the download is started from here.
void TManagerForm::DownloadProgramtoMAnager1Click() {
  TimerForm->DownloadRequest = 1;
  ListBox1.Insert(0, "Download Manager Program Command");
  if (TimerForm->EngineState == esIdle) {
    TimerForm->EngineState = esDownload;
    TimerForm->Timer1.SetEnabled(true);
  }
}

// The list stands just right of this window, or centred on a narrow screen.
void TManagerForm::EditManagerSetup1Click() {
  ManagerParamsForm->SetTop(Top());
  ManagerParamsForm->SetLeft(Left() + Width() + 2);
  if (Screen->Width() < NarrowScreenWidth) {
    ManagerParamsForm->SetPosition(poScreenCenter);
    // Placed by code, the list is no longer centred when shown (nor at all while it is
    // already shown): centre it here.
    ManagerParamsForm->SetLeft((Screen->Width() - ManagerParamsForm->Width()) / 2);
    ManagerParamsForm->SetTop((Screen->Height() - ManagerParamsForm->Height()) / 2);
  }
  ManagerParamsForm->Show();
  TimerForm->ManagerParamsRequest = 1;
  ListBox1.Insert(0, "Edit Manager Params");
}

// Slot 0's operands stay as they are: the rescan goes out with them.
void TManagerForm::ResetManager2Click() {
  TimerForm->CommandSlots[ManagerSlot].Code = cmdRescanTimers;
  ListBox1.Insert(0, "Rescan Command");
}

void TManagerForm::AutoAddressEntireSystem1Click() {
  const int answer = Application->MessageBox(
      "Proceed with Auto Address of entire system? (Make sure there are no active sessions)",
      "Auto Address", MB_OKCANCEL);
  if (answer != IDOK) return;
  TimerForm->CommandSlots[ManagerSlot].Code = cmdAutoAddress;
  ListBox1.Insert(0, "Auto Address Command");
}

void TManagerForm::UploadParamatersfromBeds1Click() {
  TimerForm->UploadParamsRequest = 1;
  ListBox1.Insert(0, "Upload Bed Params Command");
}

// A room's row: the option boxes follow the room even when no dialog opens; a
// room without a bed opens nothing, a ready room the start dialog, any other the
// cancel dialog. The dialogs queue and log; their result is not needed here.
void TManagerForm::StringGrid1Click() {
  const int r = StringGrid1.Row();
  if (r < 1 || r > RoomCount) return;  // only a room's row opens anything
  const int32_t type = TimerForm->BedType[r];
  StartSessionForm->CheckBox1.SetVisible(TimerForm->BedFacial[r] != 0);
  StartSessionForm->CheckBox2.SetVisible(InLampOptionTypes(type));
  StartSessionForm->CheckBox3.SetVisible(type == btIrLamp);
  if (type >= btLimit) return;
  const std::string room = Format("%d", r);
  if (TimerForm->BedStatus[r] != stReady) {
    CancelSessionForm->Edit1.SetText(room);
    CancelSessionForm->Edit1.SetReadOnly(false);
    CancelSessionForm->ShowModal();
    return;
  }
  StartSessionForm->Edit1.SetText(room);
  StartSessionForm->Edit1.SetReadOnly(false);
  StartSessionForm->Edit2.SetText(StringGrid1.Cells(5, r));
  StartSessionForm->ShowModal();
}

void TManagerForm::Button1Click() { ListBox1.Clear(); }

void TManagerForm::FormHide() { TimerForm->CloseRequest = 1; }
