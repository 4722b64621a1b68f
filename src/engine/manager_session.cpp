// Manager mode: the session start with its table reads (states 100 to 109), the
// poll cycle with the idle poll (110 to 114), sending a queued command (120, 121)
// and the pause before the close after an auto address (125 to 128).
#include "engine/memory_reply.h"
#include "engine/step_table.h"
#include "engine/timer_form.h"
#include "platform/text/convert.h"
#include "platform/text/format.h"
#include "platform/ui/application.h"
#include "startup/setup_form.h"
#include "windows/manager_form.h"
#include "windows/status_form.h"

namespace {

constexpr int32_t DiagnosticsOffset = 8000;
constexpr int32_t FacialFirmwareMin = 800;
constexpr int32_t FacialFirmwareMax = 899;
constexpr int32_t FacialApplicationMin = 218;

uint8_t Data(const TTimerForm& f, int k) { return ReplyDataByte(f.IoBuffer, k); }

// The send state of a table: action text, the request, on to the wait state.
void RequestTable(TTimerForm& f, const char* action, uint16_t address) {
  RequestMemoryTable(f, action, address);
  f.EngineState += 1;
}

// A byte table: entry r from data byte r - 1, for present rooms only.
void StoreForPresentRooms(TTimerForm& f, int32_t* table) {
  for (int r = 1; r <= RoomCount; ++r) {
    if (f.BedPresent(r)) table[r] = Data(f, r - 1);
  }
}

void TableDone(TTimerForm& f, int32_t next) {
  f.RetryCount = 0;
  f.EngineState = next;
}

void EsManagerStart(TTimerForm& f) {
  TStringGrid& grid = ManagerForm->StringGrid1;
  for (int r = 1; r <= RoomCount; ++r) {
    f.BedType[r] = btNone;
    grid.SetCell(0, r, Format("%d", r));
  }
  const char* headers[] = {"Bed", "  Time", "  Status", "Type", "Vers", "Max"};
  for (int c = 0; c < 6; ++c) grid.SetCell(c, 0, headers[c]);
  ManagerForm->Show();
  if (Screen->Width() < NarrowScreenWidth) ManagerForm->SetTop(1);
  StatusForm->Show();
  ManagerForm->SetFocus();
  f.FirmwareVersion = VersionNotRead;
  f.ApplicationVersion = VersionNotRead;
  RequestTable(f, "Requesting Mgr Info", addrMgrInfo);
}

void EsWaitMgrInfo(TTimerForm& f) {
  const bool read = f.WaitForReply(kMemoryReplyLength);
  f.Action("Waiting for Mgr Info");
  if (!read) return;
  bool noProgram = false;
  if (MemoryReplyValid(f.IoBuffer)) {
    f.FirmwareVersion = ReplyDataWord(f.IoBuffer, 0);
    f.ApplicationVersion = ReplyDataWord(f.IoBuffer, 2);
    f.RefreshManagerGrid();
    f.EngineState = 102;
    if (f.ApplicationVersion == 0) {
      // The timer goes off before the box, so no tick runs inside it.
      noProgram = true;
      f.EngineState = esIdle;
      f.Timer1.SetEnabled(false);
      f.OwnBoxUp = true;
      {
        struct Lowered {
          bool& up;
          ~Lowered() { up = false; }
        } lowered{f.OwnBoxUp};
        Application->MessageBox("No program loaded in Manager", "No Progam", MB_OK);
      }
      // The line went while the box was up: the close sequence reports it now.
      if (f.EngineState == esLinkLost) f.Timer1.SetEnabled(true);
    }
    f.RetryCount = 0;
  } else {
    f.CommsRetry("crc");
  }
  // Both versions 0: the no-program stop alone; a "version" failure would step the
  // stopped engine out of esIdle, where the download command expects it.
  if (f.FirmwareVersion == 0 && !noProgram) f.CommsRetry("version");
}

void EsRequestType(TTimerForm& f) {
  f.TypeLimit = SetupForm->CheckBox2.Checked() ? btLimitWide : btLimit;
  RequestTable(f, "Requesting Type", addrType);
}

void EsWaitType(TTimerForm& f) {
  if (!ReadMemoryReply(f, "Waiting for Type")) return;
  for (int r = 1; r <= RoomCount; ++r) f.BedType[r] = Data(f, r - 1);
  TableDone(f, 104);
}

void EsRequestMaxTime(TTimerForm& f) { RequestTable(f, "Requesting Max Time", addrMaxTime); }

void EsWaitMaxTime(TTimerForm& f) {
  if (!ReadMemoryReply(f, "Waiting for Max Time")) return;
  StoreForPresentRooms(f, f.BedMaxTime);
  TableDone(f, 106);
}

void EsRequestVersion(TTimerForm& f) { RequestTable(f, "Requesting Version", addrVersion); }

void EsWaitVersion(TTimerForm& f) {
  if (!ReadMemoryReply(f, "Waiting for Version")) return;
  StoreForPresentRooms(f, f.BedVersion);
  const bool facialRange = f.FirmwareVersion >= FacialFirmwareMin &&
                           f.FirmwareVersion <= FacialFirmwareMax &&
                           f.ApplicationVersion >= FacialApplicationMin;
  if (!facialRange) {
    // Facial units belong to the Manager that reported them: a Manager outside the
    // facial range has none, so nothing of an earlier session's table survives.
    for (int r = 1; r <= RoomCount; ++r) f.BedFacial[r] = 0;
  }
  TableDone(f, facialRange ? 108 : esPollCycle);
}

void EsRequestFacial(TTimerForm& f) { RequestTable(f, "Requesting Facial", addrFacial); }

void EsWaitFacial(TTimerForm& f) {
  if (!ReadMemoryReply(f, "Waiting for Facial")) return;
  for (int r = 1; r <= RoomCount; ++r) {
    f.BedFacial[r] = f.BedPresent(r) && f.BedType[r] != btIrLamp ? Data(f, r - 1) : 0;
  }
  TableDone(f, esPollCycle);
}

void EsRequestStatus(TTimerForm& f) { RequestTable(f, "Requesting Status", addrStatus); }

// The diagnostics test: while the Setup dialog asks for a test load (a delay entry
// above 8000 with "Diagnostics" checked), every ready room gets a start command for
// the entry's excess in minutes.
void DiagnosticsTest(TTimerForm& f, int room) {
  const int32_t entry = static_cast<uint16_t>(StrToIntLoose(SetupForm->Edit1.Text()));
  if (entry <= DiagnosticsOffset || !SetupForm->CheckBox3.Checked()) return;
  const int32_t minutes = entry - DiagnosticsOffset;
  if (minutes > f.BedMaxTime[room] || f.BedStatus[room] != stReady) return;
  TCommandSlot& slot = f.CommandSlots[room];
  slot.Op1 = static_cast<uint8_t>(room);
  slot.Op2 = static_cast<uint8_t>(minutes);
  slot.Op3 = smLampsOn;
  slot.Op4 = 0;
  slot.Code = cmdStartSession;
}

void EsWaitStatus(TTimerForm& f) {
  if (!ReadMemoryReply(f, "Waiting for Status")) return;
  for (int r = 1; r <= RoomCount; ++r) {
    if (!f.BedPresent(r)) continue;
    f.BedStatus[r] = Data(f, r - 1);
    DiagnosticsTest(f, r);
  }
  TableDone(f, 112);
}

void EsRequestTime(TTimerForm& f) { RequestTable(f, "Requesting Time", addrTime); }

void EsWaitTime(TTimerForm& f) {
  if (!ReadMemoryReply(f, "Waiting for Time")) return;
  for (int r = 1; r <= RoomCount; ++r) {
    if (f.BedPresent(r)) f.BedTime[r] = ReplyDataWord(f.IoBuffer, 2 * (r - 1));
  }
  TableDone(f, esManagerPoll);
}

// The idle poll takes up one thing. Each test overrides the one before, so the
// last test that holds wins: a pending slot first, the intercom step last.
void EsManagerPollStep(TTimerForm& f) {
  f.EngineState = 400;
  if (f.DownloadRequest) f.EngineState = esDownload;
  if (f.UploadParamsRequest) f.EngineState = esUploadParams;
  if (f.ManagerParamsRequest) f.EngineState = esReadManagerParams;
  if (f.CloseRequest) f.EngineState = esClose;
  if (f.ParamChangeRequest == 1) f.EngineState = esSendParamChange;
  f.SendingSlot = 0;
  while (f.SendingSlot < SlotScanCount && f.CommandSlots[f.SendingSlot].Code == 0) ++f.SendingSlot;
  if (f.SendingSlot < SlotScanCount) f.EngineState = esSendCommand;
}

void EsSendCommandStep(TTimerForm& f) {
  f.Action("Sending Command");
  const TCommandSlot& slot = f.CommandSlots[f.SendingSlot];
  f.SentCode = slot.Code;
  f.SendManagerCommand(slot.Code, slot.Op1, slot.Op2, slot.Op3, slot.Op4, slot.Op5);
  f.EngineState = 121;
  if (slot.Code == cmdSetManagerParam) {
    // The byte row shows the eight bytes from the start of the slot.
    const TCommandSlot& next = f.CommandSlots[f.SendingSlot + 1];
    const uint8_t bytes[8] = {slot.Code, slot.Op1, slot.Op2,  slot.Op3,
                              slot.Op4,  slot.Op5, next.Code, next.Op1};
    for (int c = 0; c < 8; ++c) StatusForm->StringGrid1.SetCell(c, 0, Format("%d", bytes[c]));
  }
}

// Any three bytes complete the command; the answer does not reset RetryCount.
void EsWaitCommandAnswer(TTimerForm& f) {
  const bool read = f.WaitForReply(kAnswerLength);
  f.Action("Waiting for Response");
  if (!read) return;
  f.EngineState = esPollCycle;
  if (f.SentCode == cmdAutoAddress) f.EngineState = 125;
  f.CommandSlots[f.SendingSlot].Code = 0;
}

// Four ticks after the auto-address answer, then the close sequence.
void EsAutoAddressPause(TTimerForm& f) { f.EngineState += 1; }
void EsAutoAddressEnd(TTimerForm& f) { f.EngineState = esClose; }

const TEngineSteps kSteps{
    {esManagerStart, &EsManagerStart},
    {101, &EsWaitMgrInfo},
    {102, &EsRequestType},
    {103, &EsWaitType},
    {104, &EsRequestMaxTime},
    {105, &EsWaitMaxTime},
    {106, &EsRequestVersion},
    {107, &EsWaitVersion},
    {108, &EsRequestFacial},
    {109, &EsWaitFacial},
    {esPollCycle, &EsRequestStatus},
    {111, &EsWaitStatus},
    {112, &EsRequestTime},
    {113, &EsWaitTime},
    {esManagerPoll, &EsManagerPollStep},
    {esSendCommand, &EsSendCommandStep},
    {121, &EsWaitCommandAnswer},
    {125, &EsAutoAddressPause},
    {126, &EsAutoAddressPause},
    {127, &EsAutoAddressPause},
    {128, &EsAutoAddressEnd},
};

}  // namespace
