// The engine on a line whose replies are split, flooded, lost and garbled: the
// device simulator answers what the engine sends, and each tick the input decides
// what becomes of the bytes due (as they are, cut and held over to a later tick,
// dropped, with bytes changed, followed or replaced by the input's own bytes). The
// engine runs a Manager or a direct-mode session from its start, with requests
// (commands, parameter reads, a firmware download, the end of the link) raised
// along the way; it must never fault nor reach a state without a step, whatever
// arrives. The deep states a run reaches are named for the corpus replay.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/step_table.h"
#include "fuzz_check.h"
#include "fuzz_env.h"
#include "fuzz_reach.h"
#include "fuzz_seeds.h"
#include "manager_mode/manager_env.h"
#include "platform/os/paths.h"
#include "sim/simulator.h"
#include "support/memory_port.h"

namespace {

constexpr const char* kFolder = "C:\\Q-Tor";

// What a tick shows of the engine's deep states: its state's range, and the log's
// newest line when it is new.
void NoteTick(const TTimerForm& f, std::string& newest) {
  const int32_t s = f.EngineState;
  if (s == esManagerPoll) Reached("manager-poll");
  if (s == 121) Reached("command-answer-wait");
  if (s == 151) Reached("manager-params");
  if (s >= 199 && s <= 207) Reached("bed-params");
  if (s >= 220 && s <= 228) Reached("param-change");
  if (s >= 130 && s <= 136) Reached("download-new-generation");
  if (s == 136) Reached("restart-wait");
  if (s >= 140 && s <= 145) Reached("download-old-generation");
  if (s >= 300 && s <= 310) Reached("direct-poll");
  if (s >= 400 && s <= 405) Reached("intercom");
  if (s == esLinkLost)
    Reached(f.RetryCount > RetryLimit ? "link-end-after-nine-failures" : "link-lost");
  if (ManagerForm->ListBox1.Count() == 0) return;
  const std::string line = ManagerForm->ListBox1.Line(0);
  if (line == newest) return;
  newest = line;
  if (line.rfind("Comms Retry", 0) == 0) {
    Reached(line.find("timeout") != std::string::npos ? "reply-timeout" : "reply-refused");
  }
  if (line == "Program Downloaded OK") Reached("download-done");
}

// Sessions of some hundred ticks: a tick's byte 0x00 lets the replies come as they
// are, 0x03 loses them, 0x20 / 0x30 / 0x60 / 0x70 raise the Manager parameters, the
// bed parameters, the end of the link, a download.
std::vector<uint8_t> Session(bool direct, uint8_t firmware, std::vector<uint8_t> ticks) {
  SeedInput seed;
  seed.Number(direct).Number(firmware).Number(0);
  for (uint8_t t : ticks) seed.Number(t);
  return seed.Data();
}

std::vector<uint8_t> Ticks(std::initializer_list<std::pair<size_t, uint8_t>> runs) {
  std::vector<uint8_t> ticks;
  for (const auto& [count, op] : runs) ticks.insert(ticks.end(), count, op);
  return ticks;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  StartWindows(argc, argv);
  // Firmware 8.50 is index 0 of the harness's table, 1.50 (the boot loader) index 5.
  WriteSeeds({
      {"manager-download", Session(false, 0, Ticks({{150, 0x00}, {1, 0x70}, {1200, 0x00}}))},
      {"old-manager-download", Session(false, 5, Ticks({{150, 0x00}, {1, 0x70}, {1200, 0x00}}))},
      {"manager-line-goes-silent", Session(false, 0, Ticks({{80, 0x00}, {1000, 0x03}}))},
      // A session start for room 1 in slot 1 (slot, then Code 30 and its operands).
      {"manager-requests", Session(false, 0,
                                   Ticks({{150, 0x00},
                                          {1, 0x10},
                                          {1, 1},
                                          {1, 30},
                                          {1, 1},
                                          {1, 10},
                                          {1, 1},
                                          {1, 1},
                                          {1, 0},
                                          {60, 0x00},
                                          {1, 0x20},
                                          {100, 0x00},
                                          {1, 0x30},
                                          {400, 0x00},
                                          {1, 0x40},
                                          {200, 0x00},
                                          {1, 0x60},
                                          {50, 0x00}}))},
      {"direct-session",
       Session(true, 0, Ticks({{60, 0x00}, {1, 0x50}, {1, 10}, {1, 0}, {400, 0x00}}))},
  });
  // An image of three blocks for every firmware, so that a download can run.
  if (!ForceDirectories(kFolder)) std::abort();
  std::vector<uint8_t> image(700);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7);
  for (const char* name : {"\\VLTMGR.CIM", "\\OXUMGR.BIN", "\\MGRKXS1.BIN", "\\DUVEK.BIN",
                           "\\OXU.BIN", "\\DUVEK1.BIN", "\\MGRZ7.BIN"}) {
    WriteFuzzFile(NativePath(std::string(kFolder) + name), image.data(), image.size());
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  ResetEngine();
  TTimerForm& f = *TimerForm;
  std::snprintf(SetupForm->Path, sizeof SetupForm->Path, "%s", kFolder);
  SetupForm->ComNum = 1;  // a link started again (after the old generation's download) is COM1
  f.ApdComPort1.SetComNumber(1);
  // The in-memory line needs no device path; the serial-port map has a fuzzer of its own.
  f.ApdComPort1.SetDeviceOverride("/dev/fuzz-line");
  MemoryComDevice* line = AttachMemoryDevice(f.ApdComPort1);
  f.ApdComPort1.SetOpen(true);

  sim::SimConfig config;
  const bool direct = in.ConsumeBool();
  config.mode = direct ? sim::Mode::DirectTimers : sim::Mode::Manager;
  static constexpr uint16_t kFirmware[] = {850, 650, 750, 950, 500, 150};
  config.manager.firmware = in.PickValueInArray(kFirmware);
  if (in.ConsumeBool()) config.SetWireTiming(sim::WireTiming::Baud9600);
  sim::Simulator device(config);
  line->OnWrite = [&device](const std::vector<uint8_t>& bytes) { device.Receive(bytes); };
  SetupForm->Method = direct ? amDirect : amManager;
  f.EngineState = direct ? esDirectStart : esManagerStart;

  std::vector<uint8_t> held;  // a cut reply's rest, for a later tick
  std::string newest;
  for (int tick = 0; tick < 2000 && in.remaining_bytes() > 0; ++tick) {
    const uint8_t op = in.ConsumeIntegral<uint8_t>();
    // Now and then a request, raised as the windows raise it: the flag, with values
    // only where a window writes them (the engine sets its own upload numbers).
    switch (op >> 4) {
      case 1: {
        // The slot first, then its bytes (an assignment takes its right side first).
        const int slot = in.ConsumeIntegralInRange(0, SlotScanCount - 1);
        f.CommandSlots[slot] = {in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>(),
                                in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>(),
                                in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>()};
        break;
      }
      case 2:
        f.ManagerParamsRequest = 1;
        break;
      case 3:
        f.UploadParamsRequest = 1;
        break;
      case 4:
        f.ParamChangeRequest = 1;
        break;
      case 5:
        f.DirectSessionRequest = in.ConsumeIntegralInRange(drStop, 255);
        f.DirectBed = in.ConsumeIntegralInRange(1, RoomCount);
        break;
      case 6:
        f.CloseRequest = 1;
        break;
      case 7:
        f.DownloadRequest = 1;
        break;
      default:
        break;
    }
    f.Timer1Timer();
    Check(f.EngineState == esIdle || FindEngineStep(f.EngineState));  // no state without a step
    NoteTick(f, newest);
    device.Advance(100);
    std::vector<uint8_t> due = held;
    held.clear();
    const std::vector<uint8_t> fresh = device.TakeOutput();
    due.insert(due.end(), fresh.begin(), fresh.end());
    switch (op & 7) {
      case 0:
      case 1:
        break;   // as it came
      case 2: {  // cut: the rest comes a tick later
        const size_t at = in.ConsumeIntegralInRange<size_t>(0, due.size());
        held.assign(due.begin() + static_cast<std::ptrdiff_t>(at), due.end());
        due.resize(at);
        break;
      }
      case 3:
        due.clear();  // lost
        break;
      case 4:  // garbled
        if (!due.empty()) {
          const size_t at = in.ConsumeIntegralInRange<size_t>(0, due.size() - 1);
          due[at] ^= in.ConsumeIntegralInRange<uint8_t>(1, 255);
        }
        break;
      case 5: {  // flooded
        const size_t count = in.ConsumeIntegralInRange<size_t>(1, 2048);
        due.insert(due.end(), count, in.ConsumeIntegral<uint8_t>());
        break;
      }
      case 6: {  // followed by bytes of the input's own
        const std::vector<uint8_t> own = in.ConsumeBytes<uint8_t>(in.ConsumeIntegral<uint16_t>());
        due.insert(due.end(), own.begin(), own.end());
        break;
      }
      case 7:  // replaced by them
        due = in.ConsumeBytes<uint8_t>(in.ConsumeIntegral<uint16_t>());
        break;
    }
    if (!due.empty()) line->Deliver(due);
  }

  line->OnWrite = nullptr;
  f.Timer1.SetEnabled(false);
  f.ApdComPort1.SetOpen(false);
  f.EngineState = esIdle;
  Application->ProcessMessages();  // what the windows posted (repaints), as the event loop would
  return 0;
}
