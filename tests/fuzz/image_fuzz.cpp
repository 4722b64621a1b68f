// The firmware download on an arbitrary image file, against the device simulator,
// with some of the device's answers lost or refused. The download ends; the Manager
// is started only with an image that has bytes, and then holds the file's bytes
// from its first block on; "Program Downloaded OK" is logged only then.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_env.h"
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
};
constexpr Image kImages[] = {{850, 0, "\\DUVEK.BIN"},  {850, 1, "\\OXU.BIN"},
                             {650, 0, "\\OXUMGR.BIN"}, {750, 0, "\\MGRKXS1.BIN"},
                             {950, 0, "\\DUVEK1.BIN"}, {500, 0, "\\VLTMGR.CIM"},
                             {150, 0, "\\MGRZ7.BIN"}};
constexpr const char* kFolder = "C:\\Q-Tor";

bool InDownload(int32_t state) {
  return (state >= 130 && state <= 136) || (state >= 140 && state <= 145);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  StartWindows(argc, argv);
  if (!ForceDirectories(kFolder)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const Image image = in.PickValueInArray(kImages);
  const int lost = in.ConsumeIntegralInRange(0, 3), refused = in.ConsumeIntegralInRange(0, 3);
  const std::vector<uint8_t> file = in.ConsumeRemainingBytes<uint8_t>();
  const std::string path = NativePath(std::string(kFolder) + image.name);
  WriteFuzzFile(path, file.data(), file.size());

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
  for (int tick = 0; tick < 20000 && InDownload(f.EngineState); ++tick) {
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
  if (started > 0 || reported_ok) {
    Check(started > 0 && !file.empty());
    const std::vector<uint8_t> captured = device.Manager().Image();
    Check(captured.size() >= file.size() && std::equal(file.begin(), file.end(), captured.begin()));
  }

  line->OnWrite = nullptr;
  f.Timer1.SetEnabled(false);
  f.ApdComPort1.SetOpen(false);
  f.EngineState = esIdle;
  Application->ProcessMessages();  // what the windows posted (repaints), as the event loop would
  ManagerRestart->Hide();
  return 0;
}
