// Manager firmware download: choosing and opening the image (130), the new
// generations' program frames (131 to 136) and the old generation's boot loader
// (140 to 145). Each block of the image is read once, as the transfer goes.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/step_table.h"
#include "engine/timer_form.h"
#include "platform/os/file_io.h"
#include "platform/text/format.h"
#include "startup/setup_form.h"
#include "windows/manager_form.h"
#include "windows/manager_restart.h"

namespace {

constexpr int32_t OldGenerationBelow = 200;
constexpr int32_t RestartWaitTicks = 300;
constexpr int32_t BootJumpFrom = 0x400;  // the old boot loader's first kilobyte ends here
constexpr int32_t BootJumpTo = 0x6000;
// Where a block's address wraps: the program frame carries its low 16 bits, the boot
// loader's write-block frame all 32.
constexpr int64_t ProgramAddressWrap = int64_t{1} << 16;
constexpr int64_t BootAddressWrap = int64_t{1} << 32;

bool OldGeneration(int32_t version) { return version < OldGenerationBelow; }

struct TImageRow {
  int32_t first_block;
  const char* file_name;
};

// The image of a firmware version; no file name when there is none for it.
TImageRow ImageRow(int32_t version) {
  if (version == 500) return {0x8000, "\\VLTMGR.CIM"};
  if (version >= 600 && version <= 699) return {0x4000, "\\OXUMGR.BIN"};
  if (version >= 700 && version <= 799) return {0x4000, "\\MGRKXS1.BIN"};
  if (version >= 800 && version <= 899)
    return {0x1200, SetupForm->RadioGroup4.ItemIndex() == 0 ? "\\DUVEK.BIN" : "\\OXU.BIN"};
  if (version >= 900 && version <= 998) return {0x1200, "\\DUVEK1.BIN"};
  if (OldGeneration(version)) return {0x0000, "\\MGRZ7.BIN"};
  return {0, nullptr};
}

uint8_t* DataArea(TTimerForm& f) { return f.IoBuffer + kFrameDataOffset; }

// The Manager address that block `index` of the image (0 = the first) is sent to.
int64_t BlockAddress(int32_t version, int32_t first_block, int64_t index) {
  const int64_t offset = index * kFrameDataLength;
  if (!OldGeneration(version)) return first_block + offset;
  return offset < BootJumpFrom ? offset : BootJumpTo + (offset - BootJumpFrom);
}

// Every block of an image of `size` bytes, the closing short (or empty) one included,
// lies below the address wrap; a larger image would overwrite its own first blocks.
bool FitsBelowAddressWrap(int32_t version, int32_t first_block, int64_t size) {
  const int64_t wrap = OldGeneration(version) ? BootAddressWrap : ProgramAddressWrap;
  return BlockAddress(version, first_block, size / kFrameDataLength) + kFrameDataLength <= wrap;
}

// The address after an acknowledged block. The boot loader's addresses reach past
// the sign bit of DownloadAddress, so the sum is taken unsigned.
void AdvanceAddress(TTimerForm& f) {
  f.DownloadAddress = static_cast<int32_t>(static_cast<uint32_t>(f.DownloadAddress) +
                                           static_cast<uint32_t>(kFrameDataLength));
}

void CloseImage(TTimerForm& f) {
  if (f.ImageOpen) FileClose(f.ImageFile);
  f.ImageOpen = false;
}

// The next block from the image after an acknowledgement, else the same block again.
// A short read leaves the rest of the data area as it was. A read error ends the
// download here: the Manager is not started on a part of its program, and the engine
// goes idle on the open link, where the menu command can try again. A read that does
// not give what the image had left when it was opened is an error too: the file was
// cut short (or grew) under the transfer, so what was sent is not that image.
bool PrepareBlock(TTimerForm& f) {
  bool image_changed = false;
  if (f.SentBlockAcknowledged) {
    f.BlockBytes = FileRead(f.ImageFile, DataArea(f), kFrameDataLength);
    std::memcpy(f.SentBlock, DataArea(f), kFrameDataLength);
    const int64_t left = f.ImageSize - f.ImageBytesRead;
    image_changed = f.BlockBytes >= 0 && f.BlockBytes != std::min<int64_t>(left, kFrameDataLength);
    if (f.BlockBytes > 0) f.ImageBytesRead += f.BlockBytes;
  } else {
    std::memcpy(DataArea(f), f.SentBlock, kFrameDataLength);
  }
  f.SentBlockAcknowledged = false;
  if (f.BlockBytes < 0 || image_changed) {
    CloseImage(f);
    f.Log(Format("File: %s Read Error", f.ImagePath));
    f.Action("Download Failed");
    f.EngineState = esIdle;
    return false;
  }
  f.Log(Format("Sending %d bytes to %X", f.BlockBytes, static_cast<unsigned>(f.DownloadAddress)));
  return true;
}

// After an acknowledged block: a full one is followed by the next, a short one
// (or a read error) ends the image.
void BlockAcknowledged(TTimerForm& f, int32_t next_block, int32_t image_done) {
  f.SentBlockAcknowledged = true;
  f.EngineState = f.BlockBytes == kFrameDataLength ? next_block : image_done;
}

void ShowRestart() {
  ManagerRestart->Show();
  ManagerRestart->ProgressBar1.SetPosition(0);
}

void RestartDone(TTimerForm& f, int32_t next) {
  f.EngineState = next;
  ManagerRestart->Hide();
  ManagerForm->ListBox1.Clear();
  f.Log("Program Downloaded OK");
}

// The stop and start frames go to the same address; their data area is sent as it is.
void SendStopOrStart(TTimerForm& f, uint8_t operation) {
  const uint16_t address = ProgramStopAddress(f.FirmwareVersion);
  f.SendProgramFrame(0, operation, static_cast<uint8_t>(address & 0xFF),
                     static_cast<uint8_t>(address >> 8), kProgramO5StopStart);
}

void EsDownloadStep(TTimerForm& f) {
  f.DownloadRequest = 0;
  f.Action("Loading Manager");
  CloseImage(f);  // left open by a download that the end of the link broke off
  const TImageRow row = ImageRow(f.FirmwareVersion);
  // A name that does not fit ImagePath is not cut (that could name another file):
  // the lines show it whole and the open fails.
  std::string path;
  f.ImagePath[0] = '\0';
  if (row.file_name) {
    f.DownloadAddress = row.first_block;
    path = std::string(SetupForm->Path) + row.file_name;
    if (path.size() < sizeof f.ImagePath) std::memcpy(f.ImagePath, path.c_str(), path.size() + 1);
  }
  f.Log(Format("Opening File: %s", path.c_str()));
  f.ImageFile = FileOpen(f.ImagePath, fmOpenRead);  // an empty name does not open
  // An empty image would start the Manager on no program at all, one too large for
  // the addresses would overwrite its own start: both refused as unopened.
  const int64_t size = f.ImageFile >= 0 ? FileSize(f.ImageFile) : -1;
  if (f.ImageFile >= 0 &&
      (size <= 0 || !FitsBelowAddressWrap(f.FirmwareVersion, row.first_block, size))) {
    FileClose(f.ImageFile);
    f.ImageFile = -1;
  }
  if (f.ImageFile < 0) {
    f.Log(Format("File: %s Error", path.c_str()));
    f.EngineState = esIdle;
    return;
  }
  f.ImageOpen = true;
  f.ImageSize = size;
  f.ImageBytesRead = 0;
  f.SentBlockAcknowledged = true;  // the first block is read, not repeated
  f.Log(Format("File: %s Open", path.c_str()));
  f.EngineState = 131;
}

void EsStopManager(TTimerForm& f) {
  f.Log("Stopping Manager");
  f.EngineState = 132;
  if (OldGeneration(f.FirmwareVersion)) {
    f.EngineState = 140;
    f.SendBootEnter();
    return;
  }
  SendStopOrStart(f, kProgramOpStopOrBlock);
}

// A refused stop is sent again without counting a failure.
void EsWaitStop(TTimerForm& f) {
  if (!f.WaitForReply(kAnswerLength)) return;
  f.EngineState = ProgramAnswerAccepted(f.IoBuffer) ? 133 : 131;
}

void EsSendProgramBlock(TTimerForm& f) {
  if (!PrepareBlock(f)) return;
  f.SendProgramFrame(0, kProgramOpStopOrBlock, static_cast<uint8_t>(f.DownloadAddress & 0xFF),
                     static_cast<uint8_t>((f.DownloadAddress >> 8) & 0xFF), kProgramO5Block);
  f.EngineState = 134;
}

// Neither answer resets RetryCount: the timeouts of one download add up.
void EsWaitProgramBlock(TTimerForm& f) {
  if (!f.WaitForReply(kAnswerLength)) return;
  if (!ProgramAnswerAccepted(f.IoBuffer)) {
    f.EngineState = 133;
    return;
  }
  AdvanceAddress(f);
  BlockAcknowledged(f, 133, 135);
}

void EsStartManager(TTimerForm& f) {
  CloseImage(f);
  f.Log("Starting Manager");
  SendStopOrStart(f, kProgramOpStart);
  f.EngineState = 136;
  ShowRestart();
  f.RestartTicks = 0;
}

void EsManagerRestartWait(TTimerForm& f) {
  ManagerRestart->ProgressBar1.SetPosition(f.RestartTicks / 3);
  if (++f.RestartTicks > RestartWaitTicks) RestartDone(f, esManagerStart);
}

// The boot loader erases its program memory after the enter frame and hears
// nothing meanwhile: wait as long as a reply would be waited for, reading nothing.
void EsBootPause(TTimerForm& f) {
  if (f.WaitTicks++ > ReplyTimeoutTicks) f.EngineState = 141;
}

void EsSendBootBlock(TTimerForm& f) {
  f.RetryCount = 0;
  if (!PrepareBlock(f)) return;
  f.SendBootBlock(static_cast<uint32_t>(f.DownloadAddress));
  f.EngineState = 142;
}

void EsWaitBootBlock(TTimerForm& f) {
  if (!f.WaitForReply(kAnswerLength)) return;
  if (!BootBlockAnswerAccepted(f.IoBuffer)) {
    // Also when a timeout of the same tick has stepped back already: 141 resends.
    f.CommsRetry("timeout");
    if (f.EngineState != esLinkLost) f.EngineState = 141;
    return;
  }
  AdvanceAddress(f);
  if (f.DownloadAddress == BootJumpFrom) f.DownloadAddress = BootJumpTo;
  BlockAcknowledged(f, 141, 143);
}

void EsCloseBootImage(TTimerForm& f) {
  CloseImage(f);
  f.EngineState = 144;
}

void EsBootStart(TTimerForm& f) {
  f.Log("Starting Z7");
  ShowRestart();
  f.SendBootStart();
  f.RestartTicks = 0;
  f.DownloadRequest = 0;
  f.EngineState = 145;
}

void EsBootRestartWait(TTimerForm& f) {
  ManagerRestart->ProgressBar1.SetPosition(f.RestartTicks / 3);
  if (f.RestartTicks++ > RestartWaitTicks) RestartDone(f, esStart);
}

const TEngineSteps kSteps{
    {esDownload, &EsDownloadStep}, {131, &EsStopManager},      {132, &EsWaitStop},
    {133, &EsSendProgramBlock},    {134, &EsWaitProgramBlock}, {135, &EsStartManager},
    {136, &EsManagerRestartWait},  {140, &EsBootPause},        {141, &EsSendBootBlock},
    {142, &EsWaitBootBlock},       {143, &EsCloseBootImage},   {144, &EsBootStart},
    {145, &EsBootRestartWait},
};

}  // namespace
