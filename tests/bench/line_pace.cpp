// The engine against the line's pace: the program's windows and engine with its real
// 100 ms timer on a pseudo-terminal, the simulator program on the other end hearing
// and answering at 9600 baud. Measures a number of Manager poll cycles and then one
// firmware download, and prints one table of what was measured against the least
// the frame lengths allow under one engine step per tick.
//
//     build/tests/bench/velto-linepace [--cycles N] [--image-kb K]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/protocol.h"
#include "engine/timer_form.h"
#include "platform/os/paths.h"
#include "platform/ui/application.h"
#include "startup/main_form.h"
#include "startup/setup_form.h"
#include "support/app_env.h"
#include "support/sim_program.h"
#include "support/window_guard.h"
#include "windows/manager_form.h"
#include "windows/manager_restart.h"

namespace {

using Clock = std::chrono::steady_clock;

// 8N1: a start bit, eight data bits and a stop bit for every byte.
constexpr double kBaud = 9600;
constexpr int kBitsPerByte = 10;
constexpr double kByteSeconds = kBitsPerByte / kBaud;
// Steps of the poll cycle that send nothing: the idle poll and the intercom step.
constexpr int kPollStepsWithoutFrame = 2;
constexpr int kTableReadsPerCycle = 2;  // status and time
constexpr int32_t esStopManager = 131;
constexpr int32_t esSendBlock = 133;
constexpr int32_t esStartManager = 135;
constexpr int kSecondsWithoutProgress = 30;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A "VmRSS"-style field of /proc/self/status, in MiB.
double StatusMiB(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::strlen(field) + 1) / 1024;
  }
  return 0;
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t at = static_cast<size_t>(std::ceil(fraction * values.size())) - 1;
  return values[std::min(at, values.size() - 1)];
}

int RetriesLogged() {
  int count = 0;
  for (const std::string& line : ManagerForm->ListBox1.Lines())
    count += line.rfind("Comms Retry", 0) == 0;
  return count;
}

// What the run saw, filled in by the tick hook.
struct Run {
  int cycles = 20;
  enum Phase { Connecting, Warming, Polling, Downloading, Done, Failed } phase = Connecting;
  std::string failure;
  long ticks = 0;
  Clock::time_point last_progress = Clock::now();
  // Poll cycles.
  std::vector<long> cycle_starts;  // tick numbers of the cycle's first step
  std::vector<Clock::time_point> tick_times;
  double cpu_start = 0, cpu_end = 0;
  Clock::time_point wall_start, wall_end;
  double rss = 0, rss_peak = 0;
  int poll_retries = 0;
  // Download.
  long stop_tick = -1, start_tick = -1;
  Clock::time_point stop_time, start_time;
  std::vector<long> send_ticks;  // of the stop, every block and the start
  int download_retries = 0;
};

Run g_run;

void Fail(const std::string& why) {
  g_run.failure = why;
  g_run.phase = Run::Failed;
}

// Runs before every tick's step: the state the step is about to run.
void OnTick() {
  Run& r = g_run;
  const Clock::time_point now = Clock::now();
  const int32_t state = TimerForm->EngineState;
  ++r.ticks;
  if (state >= esLinkLost || state == esIdle) {
    Fail("the engine left the session (state " + std::to_string(state) + ")");
    return;
  }
  switch (r.phase) {
    case Run::Connecting:
      if (state == esManagerPoll) r.phase = Run::Warming;
      break;
    case Run::Warming:
      if (state != esPollCycle) break;
      r.phase = Run::Polling;
      r.cycle_starts.push_back(r.ticks);
      r.tick_times.push_back(now);
      r.cpu_start = CpuSeconds();
      r.wall_start = now;
      r.last_progress = now;
      break;
    case Run::Polling:
      r.tick_times.push_back(now);
      if (state != esPollCycle) break;
      r.cycle_starts.push_back(r.ticks);
      r.last_progress = now;
      if (static_cast<int>(r.cycle_starts.size()) <= r.cycles) break;
      r.cpu_end = CpuSeconds();
      r.wall_end = now;
      r.rss = StatusMiB("VmRSS");
      r.rss_peak = StatusMiB("VmHWM");
      r.poll_retries = RetriesLogged();
      r.phase = Run::Downloading;
      ManagerForm->DownloadProgramtoMAnager1.Click();  // taken up at the next idle poll
      break;
    case Run::Downloading:
      if (state == esStopManager && r.stop_tick < 0) {
        r.stop_tick = r.ticks;
        r.stop_time = now;
      }
      if (state == esStopManager || state == esSendBlock || state == esStartManager) {
        r.send_ticks.push_back(r.ticks);
        r.last_progress = now;
      }
      if (state == esStartManager) {
        r.start_tick = r.ticks;
        r.start_time = now;
        r.download_retries = RetriesLogged() - r.poll_retries;
        r.phase = Run::Done;
      }
      break;
    case Run::Done:
    case Run::Failed:
      break;
  }
}

void PrintTable(int imageBytes, double tickSeconds) {
  const Run& r = g_run;
  // Ticks a frame exchange needs under one step per tick: the send, then the
  // waiting ticks until the last byte of the answer has come.
  auto exchangeTicks = [&](int bytes) {
    return 1 + static_cast<int>(std::ceil(bytes * kByteSeconds / tickSeconds - 1e-9));
  };
  const int tableBytes = kShortFrameLength + kMemoryReplyLength;
  const int pollMin = kTableReadsPerCycle * exchangeTicks(tableBytes) + kPollStepsWithoutFrame;
  const double pollMeasured =
      static_cast<double>(r.cycle_starts.back() - r.cycle_starts.front()) / r.cycles;
  std::vector<double> periods;
  for (size_t i = 1; i < r.tick_times.size(); ++i)
    periods.push_back(Seconds(r.tick_times[i - 1], r.tick_times[i]) * 1000);
  const double wall = Seconds(r.wall_start, r.wall_end);
  // Cycles and exchanges that took more ticks than the least they can.
  auto longer = [](const std::vector<long>& ticks, int least) {
    int count = 0;
    for (size_t i = 1; i < ticks.size(); ++i) count += ticks[i] - ticks[i - 1] > least;
    return count;
  };

  const int exchanges = 1 + imageBytes / kFrameDataLength + 1;  // the stop, then the blocks
  const int blockBytes = kLongFrameLength + kAnswerLength;
  const double lineSeconds = exchanges * blockBytes * kByteSeconds;
  const int downloadMinTicks = exchanges * exchangeTicks(blockBytes);
  const long downloadTicks = r.start_tick - r.stop_tick;
  const double downloadSeconds = Seconds(r.stop_time, r.start_time);
  const double sendTicks = exchanges * tickSeconds;
  const double rounding = downloadMinTicks * tickSeconds - lineSeconds - sendTicks;

  std::printf("\nLine pace: 9600 baud 8N1 (%.3f ms a byte), engine tick %.0f ms\n",
              kByteSeconds * 1000, tickSeconds * 1000);
  std::printf("%-50s %10s %10s %7s\n", "", "measured", "minimum", "ratio");
  std::printf("%-50s %10.2f %10d %7.2f\n",
              ("poll cycle, ticks (mean of " + std::to_string(r.cycles) + " cycles)").c_str(),
              pollMeasured, pollMin, pollMeasured / pollMin);
  std::printf("%-50s %10.3f %10.3f %7.2f\n", "poll cycle, seconds", wall / r.cycles,
              pollMin * tickSeconds, wall / r.cycles / (pollMin * tickSeconds));
  std::printf("%-50s %10s %10.3f\n", "  of which the bytes on the line, s", "",
              kTableReadsPerCycle * tableBytes * kByteSeconds);
  std::printf("%-50s %10.2f\n", "tick period, median, ms", Percentile(periods, 0.5));
  std::printf("%-50s %10.2f\n", "tick period, 99th percentile, ms", Percentile(periods, 0.99));
  std::printf("%-50s %10.2f\n", "CPU time per minute (whole program), s",
              (r.cpu_end - r.cpu_start) / wall * 60);
  std::printf("%-50s %10.1f\n", "resident memory, MiB", r.rss);
  std::printf("%-50s %10.1f\n", "resident memory, peak, MiB", r.rss_peak);
  std::printf("%-50s %10d\n", "poll cycles longer than the minimum",
              longer(r.cycle_starts, pollMin));
  std::printf("%-50s %10d\n", "retries logged while polling", r.poll_retries);
  std::printf("%s\n", ("firmware download, " + std::to_string(imageBytes / 1024) + " KB image, " +
                       std::to_string(exchanges) + " frames (stop and blocks) and answers")
                          .c_str());
  std::printf("%-50s %10.2f %10.2f %7.2f\n", "  stop to start, s (against the line)",
              downloadSeconds, lineSeconds, downloadSeconds / lineSeconds);
  std::printf("%-50s %10ld %10d %7.2f\n", "  stop to start, ticks (one step a tick)", downloadTicks,
              downloadMinTicks, static_cast<double>(downloadTicks) / downloadMinTicks);
  std::printf("%-50s %10.2f\n", "  adds: next frame a tick after the answer, s", sendTicks);
  std::printf("%-50s %10.2f\n", "  adds: answers waited for in whole ticks, s", rounding);
  const double rest = downloadSeconds - lineSeconds - sendTicks - rounding;
  std::printf("%-50s %10.2f\n", "  adds: the rest (retries, late ticks), s",
              std::fabs(rest) < 0.005 ? 0.0 : rest);
  std::printf("%-50s %10d %10d\n", "  frames sent (stop and blocks)",
              static_cast<int>(r.send_ticks.size()) - 1, exchanges);
  std::printf("%-50s %10d\n", "  frames answered later than the minimum",
              longer(r.send_ticks, exchangeTicks(blockBytes)));
  std::printf("%-50s %10d\n", "  retries logged", r.download_retries);
}

int ArgValue(int argc, char** argv, const char* name, int fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return std::atoi(argv[i + 1]);
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  UseTestFolders();
  g_run.cycles = std::max(1, ArgValue(argc, argv, "--cycles", 20));
  const int imageBytes = std::max(0, ArgValue(argc, argv, "--image-kb", 32)) * 1024;

  // All 64 rooms hold a bed, so that the grid and the decoders do all they can.
  SimProgram sim({"--paced-input", "--bed", "1-64:10:12:20"});
  if (sim.Path().empty()) {
    std::fprintf(stderr, "velto-linepace: %s did not start\n", VELTO_SIM_PROGRAM);
    RemoveTestFolders();
    return 1;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Application->Initialize(argc, argv);
  InstallWindowGuard(AbortOnUnansweredWindow);
  EnsureWindows();

  // The image that a firmware 8.50 Manager takes, in the working folder of the
  // settings that Start loads.
  SetupForm->LoadSettings();
  SetupForm->RadioGroup4.SetItemIndex(0);
  const std::string folder = SetupForm->Path;
  ForceDirectories(folder);
  {
    std::ofstream image(NativePath(folder + "\\DUVEK.BIN"), std::ios::binary);
    for (int i = 0; i < imageBytes; ++i) image.put(static_cast<char>(i * 31 + 1));
  }

  std::vector<std::string> boxes;
  Application->BoxScript = [&boxes](const TBoxRecord& box) {
    boxes.push_back(box.Text);
    return IDOK;
  };
  const TNotifyEvent engineTick = TimerForm->Timer1.OnTimer;
  TimerForm->Timer1.OnTimer = [engineTick] {
    OnTick();
    engineTick();
  };
  // Ends the run. The application's end waits until every window is hidden, and the
  // Manager restart window, shown by the download's last step, has no close box.
  TTimer watchdog(250, true);
  watchdog.OnTimer = [] {
    if (g_run.phase != Run::Done &&
        Seconds(g_run.last_progress, Clock::now()) > kSecondsWithoutProgress)
      Fail("no progress for " + std::to_string(kSecondsWithoutProgress) + " s");
    if (g_run.phase != Run::Done && g_run.phase != Run::Failed) return;
    TimerForm->Timer1.SetEnabled(false);
    ManagerRestart->Hide();
    Application->Terminate();
  };

  TimerForm->ApdComPort1.SetDeviceOverride(sim.Path());
  std::printf("velto-linepace: %d poll cycles, then a %d KB download, on %s\n", g_run.cycles,
              imageBytes / 1024, sim.Path().c_str());
  std::fflush(stdout);
  Form1->BitBtn1.Click();
  Application->Run();
  watchdog.SetEnabled(false);
  TimerForm->Timer1.SetEnabled(false);
  TimerForm->ApdComPort1.SetOpen(false);

  int result = 0;
  if (g_run.phase == Run::Done) {
    PrintTable(imageBytes, TimerForm->Timer1.Interval() / 1000.0);
  } else {
    std::fprintf(stderr, "velto-linepace: %s, in state %d after %ld ticks\n", g_run.failure.c_str(),
                 TimerForm->EngineState, g_run.ticks);
    for (const std::string& line : ManagerForm->ListBox1.Lines())
      std::fprintf(stderr, "  log: %s\n", line.c_str());
    result = 1;
  }
  for (const std::string& box : boxes) std::fprintf(stderr, "message box: %s\n", box.c_str());
  Application->Finalize();
  RemoveTestFolders();
  return result;
}
