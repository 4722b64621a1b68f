// What the engine's work costs on this machine: one tick in its main states, the
// reply checks, the bed parameter grid of an upload, the settings store. The
// program's own windows, offscreen; the engine's port on an in-memory line.
//
//     build/tests/bench/velto-bench [--benchmark_filter=Tick]
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "engine/protocol.h"
#include "engine/timer_form.h"
#include "manager_mode/manager_env.h"
#include "platform/os/registry_store.h"
#include "platform/ui/application.h"
#include "startup/setup_form.h"
#include "support/app_env.h"
#include "support/memory_port.h"
#include "support/window_guard.h"
#include "windows/manager_form.h"
#include "windows/parameter_form.h"
#include "windows/status_form.h"

namespace {

// States of the poll cycle and of the bed parameter upload that are measured.
constexpr int32_t esWaitStatus = 111;
constexpr int32_t esWaitTime = 113;
constexpr int32_t esWaitBedParamData = 205;
constexpr int kBedParams = 100;

MemoryComDevice* g_line = nullptr;

// A Manager session as the poll finds it: every one of the 64 rooms holds a bed
// (the most the grid and the decoders ever have to do), the port open.
void PrepareSession() {
  ResetEngine();
  TTimerForm& f = *TimerForm;
  g_line = AttachMemoryDevice(f.ApdComPort1);
  f.ApdComPort1.SetComNumber(1);
  f.ApdComPort1.SetOpen(true);
  f.TypeLimit = btLimit;
  f.FirmwareVersion = 850;
  f.ApplicationVersion = 220;
  for (int r = 1; r <= RoomCount; ++r) {
    f.BedType[r] = 10;
    f.BedVersion[r] = 12;
    f.BedMaxTime[r] = 20;
    f.BedStatus[r] = r % 6;
    f.BedTime[r] = 60 * r;
  }
}

// A good memory-read reply whose data bytes follow from `seed`.
std::vector<uint8_t> Reply(int seed) {
  std::array<uint8_t, 256> data{};
  for (int k = 0; k < 256; ++k) data[k] = static_cast<uint8_t>((k + seed) % 6);
  return MemoryReply(data);
}

void Tick() { TimerForm->Timer1Timer(); }

// ---- Ticks

// The idle poll with nothing to serve: it only hands the tick to the intercom step.
void BM_TickIdlePoll(benchmark::State& state) {
  PrepareSession();
  for (auto _ : state) {
    TimerForm->EngineState = esManagerPoll;
    TimerForm->RefreshTicks = 0;
    Tick();
  }
}
BENCHMARK(BM_TickIdlePoll);

// Waiting for a 264-byte reply of which 100 bytes have come.
void BM_TickWaitingForReply(benchmark::State& state) {
  PrepareSession();
  g_line->Deliver(std::vector<uint8_t>(100, 0x55));
  for (auto _ : state) {
    TimerForm->EngineState = esWaitStatus;
    TimerForm->WaitTicks = 0;
    TimerForm->RefreshTicks = 0;
    Tick();
  }
}
BENCHMARK(BM_TickWaitingForReply);

// The tick that finds a reply complete: read, CRC checked, 64 rooms decoded (the
// status reply's diagnostics test reads the Setup dialog's delay edit per room).
void BM_TickReplyDecoded(benchmark::State& state, int32_t waitState) {
  PrepareSession();
  const std::vector<uint8_t> replies[2] = {Reply(0), Reply(1)};
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    g_line->Deliver(replies[++n % 2]);
    TimerForm->EngineState = waitState;
    TimerForm->WaitTicks = 0;
    TimerForm->RefreshTicks = 0;
    state.ResumeTiming();
    Tick();
  }
  if (TimerForm->RetryCount != 0) state.SkipWithError("the reply was not accepted");
}
BENCHMARK_CAPTURE(BM_TickReplyDecoded, status, esWaitStatus);
BENCHMARK_CAPTURE(BM_TickReplyDecoded, time, esWaitTime);

// The every-11th tick: the idle poll with the refresh of the 64 rows of the Manager
// grid and the status window's version, date and time labels. The session times
// move on between refreshes, so the time cells change as they do in a session.
// Painted: with the Manager access and status windows shown and repainted after the
// tick, as the event loop does next, which is what a refresh costs in all.
void BM_TickGridRefresh(benchmark::State& state, bool painted) {
  PrepareSession();
  if (painted) {
    ManagerForm->Show();
    StatusForm->Show();
    Application->ProcessMessages();
  }
  int n = 0;
  for (auto _ : state) {
    ++n;
    for (int r = 1; r <= RoomCount; ++r) TimerForm->BedTime[r] = 60 * r + n;
    TimerForm->EngineState = esManagerPoll;
    TimerForm->RefreshTicks = 10;
    Tick();
    if (painted) Application->ProcessMessages();
  }
  ManagerForm->Hide();
  StatusForm->Hide();
}
BENCHMARK_CAPTURE(BM_TickGridRefresh, cells, false);
BENCHMARK_CAPTURE(BM_TickGridRefresh, painted, true);

// ---- Reply checks

void BM_Crc16Reply264(benchmark::State& state) {
  std::vector<uint8_t> reply = Reply(3);
  for (auto _ : state) {
    benchmark::DoNotOptimize(reply.data());
    benchmark::DoNotOptimize(MemoryReplyValid(reply.data()));
  }
  state.SetBytesProcessed(state.iterations() * (kMemoryReplyLength - 2));
}
BENCHMARK(BM_Crc16Reply264);

void BM_TimerReplySum(benchmark::State& state) {
  uint8_t reply[kTimerReplyLength] = {0xFF, 0xFF, 1, 3, 0, 0, 0, 0, 0, 0, 12, 10, 20, 3, 45};
  reply[kTimerSumOffset] = TimerSum(reply + 10);
  for (auto _ : state) {
    benchmark::DoNotOptimize(reply);
    benchmark::DoNotOptimize(TimerReplyValid(reply));
  }
}
BENCHMARK(BM_TimerReplySum);

// ---- The bed parameter grid after an upload

// The 100 ticks that store parameters 1 to 100 of all 64 beds and write their
// 6400 cells into the bed parameter window's grid; one iteration is one upload.
void BM_BedParamGridUpload(benchmark::State& state) {
  PrepareSession();
  std::vector<uint8_t> replies[2];
  for (int i = 0; i < 2; ++i) replies[i] = Reply(i);
  TTimerForm& f = *TimerForm;
  int n = 0;
  for (auto _ : state) {
    const std::vector<uint8_t>& reply = replies[++n % 2];
    for (int p = 1; p <= kBedParams; ++p) {
      g_line->Deliver(reply);
      f.EngineState = esWaitBedParamData;
      f.UploadParamNo = static_cast<uint8_t>(p);
      f.UploadLastParam = kBedParams;
      f.WaitTicks = 0;
      f.RefreshTicks = 0;
      Tick();
    }
  }
  if (f.RetryCount != 0 || ParameterForm->Label1.Caption() != "Parameters Received")
    state.SkipWithError("the upload did not complete");
  state.SetItemsProcessed(state.iterations() * RoomCount * kBedParams);
}
BENCHMARK(BM_BedParamGridUpload)->Unit(benchmark::kMillisecond);

// ---- The settings store

void BM_SettingsSave(benchmark::State& state) {
  SetupForm->ComNum = 1;  // a COM port: the save asks for no modem
  for (auto _ : state) SetupForm->SaveSettings();
}
BENCHMARK(BM_SettingsSave)->Unit(benchmark::kMicrosecond);

void BM_SettingsLoad(benchmark::State& state) {
  SetupForm->ComNum = 1;
  SetupForm->SaveSettings();
  for (auto _ : state) SetupForm->LoadSettings();
}
BENCHMARK(BM_SettingsLoad)->Unit(benchmark::kMicrosecond);

// One read and one atomic write of the store file as the settings leave it: every
// registry write of the settings' save does one of each.
void BM_RegistryStoreFile(benchmark::State& state) {
  SetupForm->ComNum = 1;
  SetupForm->SaveSettings();
  const std::string path = RegistryStorePath();
  for (auto _ : state) TRegistryStore::Load(path).Save(path);
}
BENCHMARK(BM_RegistryStoreFile)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  UseTestFolders();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Application->Initialize(argc, argv);
  InstallWindowGuard(AbortOnUnansweredWindow);
  EnsureWindows();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  TimerForm->ApdComPort1.SetOpen(false);
  Application->Finalize();
  RemoveTestFolders();
  return 0;
}
