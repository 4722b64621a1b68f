// Manager and bed parameters: reading the Manager's 64 parameters (states 150, 151),
// the upload of parameters 1 to 100 from every present bed, one parameter at a time
// (199 to 205), and one changed bed parameter sent and read back (206, 207, a pause
// in 220 to 228, then 200 to 205 for that parameter alone). Every run ends at the
// start of the poll cycle.
#include "engine/memory_reply.h"
#include "engine/step_table.h"
#include "engine/timer_form.h"
#include "platform/text/convert.h"
#include "platform/text/format.h"
#include "windows/change_param.h"
#include "windows/manager_params_form.h"
#include "windows/parameter_form.h"

namespace {

constexpr uint8_t UploadParamCount = 100;

void RequestTable(TTimerForm& f, const char* action, uint16_t address, int32_t next) {
  RequestMemoryTable(f, action, address);
  f.EngineState = next;
}

// ---- Manager parameters

void EsReadManagerParams(TTimerForm& f) {
  f.ManagerParamsRequest = 0;
  RequestTable(f, "Requesting Manager Params", addrManagerParams, 151);
}

// The list is written only from a good reply.
void EsWaitManagerParams(TTimerForm& f) {
  if (!ReadMemoryReply(f, "Waiting for Manager Params")) return;
  TStringGrid& grid = ManagerParamsForm->StringGrid1;
  grid.SetCell(0, 0, "P#");
  grid.SetCell(1, 0, "Data");
  for (int i = 0; i < ManagerParamCount; ++i) {
    f.ManagerParams[i] = ReplyDataWord(f.IoBuffer, 2 * i);
    grid.SetCell(1, i + 1, Format("%u", static_cast<unsigned>(f.ManagerParams[i])));
    grid.SetCell(0, i + 1, Format("%d", i));
  }
  f.RetryCount = 0;
  f.EngineState = esPollCycle;
}

// ---- Bed parameter upload, also the read-back after a change

// Cells of an earlier upload stay until overwritten.
void EsUploadParams(TTimerForm& f) {
  ParameterForm->Show();
  f.StopUploadRequest = 0;
  f.UploadParamNo = 1;
  f.UploadLastParam = UploadParamCount;
  f.EngineState = 200;
  f.UploadParamsRequest = 0;
  TStringGrid& grid = ParameterForm->StringGrid1;
  for (int bed = 1; bed <= RoomCount; ++bed) grid.SetCell(0, bed, Format("%d", bed));
  grid.SetCell(0, 0, "Bed");
  for (int p = 1; p <= UploadParamCount; ++p) grid.SetCell(p, 0, Format("Param %d", p));
}

// The Manager gathers the parameter from the beds.
void EsRequestBedParam(TTimerForm& f) {
  f.Action("Sending Command");
  f.SendManagerCommand(cmdRequestBedParam, f.UploadParamNo, 0, 0, 0, 0);
  f.EngineState = 201;
}

// The answer's bytes are not examined.
void EsWaitRequestAnswer(TTimerForm& f) {
  const bool read = f.WaitForReply(kAnswerLength);
  f.Action("Waiting for Response");
  if (!read) return;
  f.EngineState = 202;
  f.RetryCount = 0;
}

void EsRequestReady(TTimerForm& f) { RequestTable(f, "Requesting Ready", addrReady, 203); }

// The busy text shows byte 6 as it was before this tick's read: the previous ready
// reply's busy byte, or the first data byte of the last memory reply before it,
// masked when that was bed 1's lock value. A Manager that stays busy keeps the
// engine here, one ready request every two ticks, but does not hold the link: a
// close or a stop request ends the wait at the next busy reply.
void EsWaitReady(TTimerForm& f) {
  const std::string before =
      f.LockByteInBuffer ? LockMaskText : Format("%d", f.IoBuffer[kFrameDataOffset]);
  if (!ReadMemoryReply(f, ("Manager Busy " + before).c_str())) return;
  const bool ready = ReplyDataByte(f.IoBuffer, 0) == kReadyByte;
  f.EngineState = ready ? 204 : 202;
  const std::string text = Format("Requesting Parameter %d", f.UploadParamNo);
  f.Log(text);
  ParameterForm->Label1.SetCaption(text);
  f.RetryCount = 0;
  if (ready) return;
  if (f.CloseRequest) {
    f.EngineState = esClose;
  } else if (f.StopUploadRequest) {
    f.StopUploadRequest = 0;
    f.EngineState = esPollCycle;
  }
}

void EsRequestData(TTimerForm& f) { RequestTable(f, "Requesting Data", addrBedParamData, 205); }

// Stores the parameter of every present bed; absent beds keep their entries and
// cells. The lock value's cell gets the mask, never the digits. A stop takes effect
// only here, after the parameter in progress has been stored.
void EsWaitData(TTimerForm& f) {
  if (!ReadMemoryReply(f, "Waiting for Data")) return;
  const int p = f.UploadParamNo;
  f.LockByteInBuffer = p == LockParam;  // data byte 0 is bed 1's value
  TStringGrid& grid = ParameterForm->StringGrid1;
  for (int bed = 1; bed <= RoomCount; ++bed) {
    if (!f.BedPresent(bed)) continue;
    f.BedParams[bed][p] = ReplyDataWord(f.IoBuffer, 2 * (bed - 1));
    const bool lock = bed == LockBed && p == LockParam;
    grid.SetCell(p, bed, lock ? LockMaskText : Format("%d", f.BedParams[bed][p]));
  }
  f.UploadParamNo += 1;
  if (f.UploadParamNo > f.UploadLastParam) {
    ParameterForm->Label1.SetCaption("Parameters Received");
    f.EngineState = esPollCycle;
  } else {
    f.EngineState = 200;
  }
  if (f.StopUploadRequest) {
    f.StopUploadRequest = 0;
    f.EngineState = esPollCycle;
  }
}

// ---- One bed parameter change

// The change goes out as the operator confirmed it: bed, parameter and entry taken
// together at OK, not the fields a later click may have rewritten while this change
// is on the line (a retry from 207 resends it the same way). Only bits 0 to 15 of
// the entry go out.
void EsSendParamChange(TTimerForm& f) {
  f.ParamChangeRequest = 0;
  // No upload runs here: a stop still set (the click that opened the change set one)
  // belongs to no run and must not end this change's read-back.
  f.StopUploadRequest = 0;
  f.Action("Sending Parameter");
  const int32_t value = StrToIntLoose(ChangeParam->ConfirmedEntry());
  f.SendManagerCommand(cmdSetBedParam, ChangeParam->ConfirmedBed(), static_cast<uint8_t>(value),
                       ChangeParam->ConfirmedNo(), static_cast<uint8_t>(value >> 8), 0);
  f.EngineState = 207;
}

// The read-back is of the parameter that was sent.
void EsWaitChangeAnswer(TTimerForm& f) {
  const bool read = f.WaitForReply(kAnswerLength);
  f.Action("Waiting for Response");
  if (!read) return;
  f.UploadParamNo = ChangeParam->ConfirmedNo();
  f.UploadLastParam = ChangeParam->ConfirmedNo();
  f.EngineState = 220;
  f.RetryCount = 0;
}

// Nine ticks in 220 to 228; the tenth tick after the answer runs the read-back.
void EsReadBackPause(TTimerForm& f) {
  f.EngineState += 1;
  if (f.EngineState == 229) f.EngineState = 200;
}

const TEngineSteps kSteps{
    {esReadManagerParams, &EsReadManagerParams},
    {151, &EsWaitManagerParams},
    {esUploadParams, &EsUploadParams},
    {200, &EsRequestBedParam},
    {201, &EsWaitRequestAnswer},
    {202, &EsRequestReady},
    {203, &EsWaitReady},
    {204, &EsRequestData},
    {205, &EsWaitData},
    {esSendParamChange, &EsSendParamChange},
    {207, &EsWaitChangeAnswer},
    {220, &EsReadBackPause},
    {221, &EsReadBackPause},
    {222, &EsReadBackPause},
    {223, &EsReadBackPause},
    {224, &EsReadBackPause},
    {225, &EsReadBackPause},
    {226, &EsReadBackPause},
    {227, &EsReadBackPause},
    {228, &EsReadBackPause},
};

}  // namespace
