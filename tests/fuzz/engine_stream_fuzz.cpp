// The engine on a line whose replies are split, flooded, lost and garbled: the
// device simulator answers what the engine sends, and each tick the input decides
// what becomes of the bytes due (as they are, cut and held over to a later tick,
// dropped, with bytes changed, followed or replaced by the input's own bytes). The
// engine runs a Manager or a direct-mode session from its start, with requests
// (commands, parameter reads, the end of the link) raised along the way; it must
// never fault nor reach a state without a step, whatever arrives.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/step_table.h"
#include "fuzz_check.h"
#include "fuzz_env.h"
#include "manager_mode/manager_env.h"
#include "sim/simulator.h"
#include "support/memory_port.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  StartWindows(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  ResetEngine();
  TTimerForm& f = *TimerForm;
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
  f.EngineState = direct ? esDirectStart : esManagerStart;

  std::vector<uint8_t> held;  // a cut reply's rest, for a later tick
  for (int tick = 0; tick < 2000 && in.remaining_bytes() > 0; ++tick) {
    const uint8_t op = in.ConsumeIntegral<uint8_t>();
    // Now and then a request, raised as the windows raise it: the flag, with values
    // only where a window writes them (the engine sets its own upload numbers).
    switch (op >> 4) {
      case 1:
        f.CommandSlots[in.ConsumeIntegralInRange(0, SlotScanCount - 1)] = {
            in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>(),
            in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>(),
            in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>()};
        break;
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
      default:
        break;
    }
    f.Timer1Timer();
    Check(f.EngineState == esIdle || FindEngineStep(f.EngineState));  // no state without a step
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
