// The Manager grid and the status window's version, date and time labels.
#include <string>

#include "engine/timer_form.h"
#include "platform/text/datetime.h"
#include "platform/text/format.h"
#include "windows/manager_form.h"
#include "windows/status_form.h"

namespace {

// A status outside the known codes is shown as its number, padded to three places, so the cell is
// never left blank for a bed that is present.
std::string StatusWord(int32_t status) {
  switch (status) {
    case stReady:
      return "Ready";
    case stDelay:
      return "Delay";
    case stPause:
      return "Pause";
    case stOn:
      return "ON";
    case stDirty:
      return "Dirty";
    case stFan:
      return "Fan";
    case stScan:
      return "SCAN";
    default:
      return Format("%3d", status);
  }
}

// Columns of the room grid.
constexpr int kColTime = 1, kColStatus = 2, kColType = 3, kColVersion = 4, kColMax = 5;

}  // namespace

void TTimerForm::RefreshManagerGrid() {
  // Cleared here, so the tick's count starts over after each refresh: with the port open, the
  // eleventh tick from now refreshes again.
  RefreshTicks = 0;
  // Versions are held as hundredths: 905 shows as V9.05.
  StatusForm->Label4.SetCaption(
      Format("Firmware: V%d.%02d", FirmwareVersion / 100, FirmwareVersion % 100));
  StatusForm->Label5.SetCaption(
      Format("Application: V%d.%02d", ApplicationVersion / 100, ApplicationVersion % 100));
  StatusForm->Label6.SetCaption(DateToStrNow());
  StatusForm->Label7.SetCaption(TimeToStrNow());

  TStringGrid& grid = ManagerForm->StringGrid1;
  // The row number is also the bed's index, so row 0 is not written here.
  for (int r = 1; r <= RoomCount; ++r) {
    // An absent bed's cells are overwritten too, so nothing stays from when it was present.
    const bool present = BedPresent(r);
    grid.SetCell(kColType, r, present ? Format("%3d", BedType[r]) : "  ----");
    grid.SetCell(kColMax, r, present ? Format("%3d", BedMaxTime[r]) : "");
    grid.SetCell(kColVersion, r, present ? Format("%3d", BedVersion[r]) : "");
    grid.SetCell(kColStatus, r, present ? StatusWord(BedStatus[r]) : "");
    // A BedTime of 754 shows as 12:34.
    grid.SetCell(kColTime, r,
                 present ? Format(" %02d:%02d", BedTime[r] / 60, BedTime[r] % 60) : "");
  }
}
