// The firmware download on an arbitrary image file, against the device simulator,
// with some of the device's answers lost or refused, and the file cut short or
// grown at a tick of the input's choosing. The download ends; an image whose
// blocks would not fit below its generation's address wrap puts nothing on the
// line; the Manager is started only with an image that has bytes, and then holds
// the bytes the file had when it was opened, from its first block on ("Program
// Downloaded OK" is logged only then); an image cut short before all of it was
// read never starts the Manager; one left as it was that has bytes and fits is
// delivered and started once.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_env.h"
#include "fuzz_reach.h"
#include "fuzz_seeds.h"
#include "manager_mode/manager_env.h"
#include "platform/os/paths.h"
#include "sim/simulator.h"
#include "support/memory_port.h"
#include "windows/manager_restart.h"

namespace {

struct Image {
  uint16_t firmware;
  int radio;  // the Setup choice between the two images of 8.xx
  const char* name;
  int64_t first_block;  // -1: the boot loader's addresses, which do not wrap for a file
};
constexpr Image kImages[] = {{850, 0, "\\DUVEK.BIN", 0x1200},  {850, 1, "\\OXU.BIN", 0x1200},
                             {650, 0, "\\OXUMGR.BIN", 0x4000}, {750, 0, "\\MGRKXS1.BIN", 0x4000},
                             {950, 0, "\\DUVEK1.BIN", 0x1200}, {500, 0, "\\VLTMGR.CIM", 0x8000},
                             {150, 0, "\\MGRZ7.BIN", -1}};
constexpr const char* kFolder = "C:\\Q-Tor";

bool InDownload(int32_t state) {
  return (state >= 130 && state <= 136) || (state >= 140 && state <= 145);
}

// The program frames carry 16 address bits: the last block, the closing short one,
// must end at or below 0x10000.
bool Fits(const Image& image, size_t size) {
  return image.first_block < 0 ||
         image.first_block + int64_t{256} * static_cast<int64_t>(size / 256) + 256 <= 0x10000;
}

enum Change : uint8_t { kNone, kCut, kGrow };

std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 31 + (i >> 8));
  return bytes;
}

// An image of the given size for kImages[index]: numbers read from the input's end
// (the image, lost and refused answers, the change), the file from its front.
std::vector<uint8_t> ImageSeed(uint8_t index, size_t size, uint8_t change = kNone, uint8_t tick = 0,
                               uint8_t keep = 0) {
  SeedInput seed;
  seed.Number(index).Number(0).Number(0).Number(change);
  seed.Number(0).Number(tick).Number(0).Number(keep);  // 16-bit numbers, high byte first
  return seed.Bytes(Pattern(size)).Data();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  StartWindows(argc, argv);
  if (!ForceDirectories(kFolder)) std::abort();
  // Indexes into kImages: 0 DUVEK (8.50, 0x1200), 2 OXUMGR (6.50, 0x4000), 5 VLTMGR
  // (5.00, 0x8000), 6 MGRZ7 (the boot loader, with its jump after the first kilobyte).
  WriteSeeds({
      {"new-generation-three-blocks", ImageSeed(0, 600)},
      {"new-generation-two-full-blocks", ImageSeed(2, 512)},
      {"largest-below-the-wrap", ImageSeed(5, 0x8000 - 1)},
      {"one-block-past-the-wrap", ImageSeed(5, 0x8000)},
      {"boot-loader-past-its-jump", ImageSeed(6, 1300)},
      {"cut-short-during-the-transfer", ImageSeed(0, 2000, kCut, 8, 3)},
      {"grown-during-the-transfer", ImageSeed(6, 1300, kGrow, 106, 1)},
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const Image image = in.PickValueInArray(kImages);
  const int lost = in.ConsumeIntegralInRange(0, 3), refused = in.ConsumeIntegralInRange(0, 3);
  // The file changed under the transfer: cut to `keep` bytes or grown by them, at a tick.
  const uint8_t change = in.ConsumeIntegral<uint8_t>() % 3;
  const int change_tick = in.ConsumeIntegral<uint16_t>();
  const size_t keep = in.ConsumeIntegral<uint16_t>();
  const std::vector<uint8_t> file = in.ConsumeRemainingBytes<uint8_t>();
  const std::string path = NativePath(std::string(kFolder) + image.name);
  WriteFuzzFile(path, file.data(), file.size());
  bool cut_before_read = false;  // cut short while bytes of the image were still unread

  ResetEngine();
  TTimerForm& f = *TimerForm;
  std::snprintf(SetupForm->Path, sizeof SetupForm->Path, "%s", kFolder);
  SetupForm->RadioGroup4.SetItemIndex(image.radio);
  SetupForm->ComNum = 1;
  SetupForm->Method = amManager;
  ManagerRestart->Hide();
  f.ApdComPort1.SetComNumber(1);
  // The in-memory line needs no device path; the serial-port map has a fuzzer of its own.
  f.ApdComPort1.SetDeviceOverride("/dev/fuzz-line");
  MemoryComDevice* line = AttachMemoryDevice(f.ApdComPort1);
  f.ApdComPort1.SetOpen(true);

  sim::SimConfig config;
  config.manager.firmware = image.firmware;
  sim::Simulator device(config);
  device.Faults().silence.count = lost;
  device.Faults().corrupt.count = refused;
  line->OnWrite = [&device](const std::vector<uint8_t>& bytes) { device.Receive(bytes); };

  f.FirmwareVersion = image.firmware;
  f.DownloadRequest = 1;
  f.EngineState = esDownload;
  bool reported_ok = false;
  std::vector<uint8_t> current = file;  // what the file holds now
  std::vector<uint8_t> opened;          // what it held when the download opened it
  bool changed = false;
  for (int tick = 0; tick < 20000 && InDownload(f.EngineState); ++tick) {
    if (tick == change_tick && change == kCut && keep < current.size()) {
      cut_before_read = f.ImageOpen && f.ImageBytesRead < f.ImageSize;
      current.resize(keep);  // as copying a new image over the old one does
      WriteFuzzFile(path, current.data(), current.size());
      changed = true;
      Reached(f.EngineState == esDownload ? "cut-before-open"
              : cut_before_read           ? "cut-before-read"
                                          : "cut-after-read");
    } else if (tick == change_tick && change == kGrow && keep > 0) {
      current.insert(current.end(), keep, 0xA5);
      WriteFuzzFile(path, current.data(), current.size());
      changed = true;
      Reached("grown");
    }
    if (f.EngineState == esDownload) opened = current;  // this tick opens the file
    f.Timer1Timer();
    device.Advance(100);
    const std::vector<uint8_t> due = device.TakeOutput();
    if (!due.empty()) line->Deliver(due);
    const auto log = ManagerForm->ListBox1.Lines();
    reported_ok =
        reported_ok || std::find(log.begin(), log.end(), "Program Downloaded OK") != log.end();
  }
  Check(!InDownload(f.EngineState));
  const int started = device.Manager().Downloads();
  if (!Fits(image, opened.size())) {
    Check(line->Written.empty() && started == 0 && !reported_ok);
    Reached("refused-past-the-wrap");
  }
  if (cut_before_read) Check(started == 0 && !reported_ok);
  // Lost and refused answers (six at most) stay below the link's failure limit: an
  // image left as it was, that has bytes and fits, is delivered and started once.
  if (!changed && !opened.empty() && Fits(image, opened.size())) Check(started == 1 && reported_ok);
  if (started > 0 || reported_ok) {
    Check(started > 0 && !opened.empty());
    const std::vector<uint8_t> captured = device.Manager().Image();
    Check(captured.size() >= opened.size() &&
          std::equal(opened.begin(), opened.end(), captured.begin()));
    Reached(image.first_block < 0 ? "boot-loader-delivered" : "program-frames-delivered");
    if (opened.size() > 1024 && image.first_block < 0) Reached("boot-loader-jump");
    if (opened.size() >= 256) Reached("second-block");
    if (image.first_block >= 0 && !Fits(image, opened.size() + 256))
      Reached("largest-below-the-wrap");
  }

  line->OnWrite = nullptr;
  f.Timer1.SetEnabled(false);
  f.ApdComPort1.SetOpen(false);
  f.EngineState = esIdle;
  Application->ProcessMessages();  // what the windows posted (repaints), as the event loop would
  ManagerRestart->Hide();
  return 0;
}
