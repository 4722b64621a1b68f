// velto-sim: the device simulator on a pseudo-terminal, in real time.
// `velto-sim --help` lists the options; see tests/sim/simulator.h for the model.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "sim/pty_link.h"
#include "sim/sim_options.h"
#include "sim/simulator.h"

namespace {

volatile sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

// Raw line settings, so that the pty passes every byte unchanged (no echo, no
// CR/NL translation, no signals).
void MakeRaw(int fd) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return;
  cfmakeraw(&settings);
  cfsetispeed(&settings, B9600);
  cfsetospeed(&settings, B9600);
  tcsetattr(fd, TCSANOW, &settings);
}

}  // namespace

int main(int argc, char** argv) {
  sim::ProgramOptions options;
  std::string error;
  if (!sim::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
    std::fprintf(stderr, "velto-sim: %s (velto-sim --help lists the options)\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(sim::UsageText().c_str(), stdout);
    return 0;
  }

  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    std::perror("velto-sim: pseudo-terminal");
    return 1;
  }
  char name[256];
  if (ptsname_r(master, name, sizeof name) != 0) {
    std::perror("velto-sim: ptsname");
    return 1;
  }
  // Our own hold on the slave side keeps the line up between the console's opens
  // (without it, reading the master fails once the console closes the port).
  const int hold = open(name, O_RDWR | O_NOCTTY);
  if (hold < 0) {
    std::perror("velto-sim: open slave");
    return 1;
  }
  MakeRaw(hold);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  if (!options.link.empty() && !sim::MakePtyLink(options.link, name, &error)) {
    std::fprintf(stderr, "velto-sim: will not start: %s\n", error.c_str());
    close(hold);
    close(master);
    return 1;
  }

  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);

  options.config.SetWireTiming(sim::WireTiming::Instant);  // the pty's input is real time
  if (options.paced) options.config.output_timing = sim::WireTiming::Baud9600;
  if (options.paced_input) options.config.input_timing = sim::WireTiming::Baud9600;
  sim::Simulator simulator(options.config);
  simulator.Faults() = options.faults;
  if (options.verbose) {
    simulator.OnLog = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
  }

  std::printf("%s\n", name);
  std::fflush(stdout);

  using Clock = std::chrono::steady_clock;
  Clock::time_point last = Clock::now();
  std::deque<uint8_t> unsent;
  uint8_t buffer[4096];
  while (!g_stop) {
    int timeout_ms = 20;
    const sim::Nanos due = simulator.NextDue();
    if (due >= 0) {
      const sim::Nanos wait = due - simulator.Now();
      timeout_ms = static_cast<int>(std::clamp<sim::Nanos>(wait / sim::kNsPerMs + 1, 0, 20));
    }
    if (!unsent.empty()) timeout_ms = std::min(timeout_ms, 5);
    pollfd watch{master, POLLIN, 0};
    const int ready = poll(&watch, 1, timeout_ms);
    if (ready < 0 && errno != EINTR) {
      std::perror("velto-sim: poll");
      break;
    }
    if (ready > 0 && (watch.revents & POLLIN)) {
      const ssize_t count = read(master, buffer, sizeof buffer);
      if (count > 0) simulator.Receive(buffer, static_cast<size_t>(count));
    }
    const Clock::time_point now = Clock::now();
    simulator.AdvanceNs(std::chrono::duration_cast<std::chrono::nanoseconds>(now - last).count());
    last = now;
    for (uint8_t byte : simulator.TakeOutput()) unsent.push_back(byte);
    while (!unsent.empty()) {
      const size_t count = std::min(unsent.size(), sizeof buffer);
      std::copy(unsent.begin(), unsent.begin() + count, buffer);
      const ssize_t written = write(master, buffer, count);
      if (written <= 0) break;  // the pty is full: try again later
      unsent.erase(unsent.begin(), unsent.begin() + written);
    }
    // Nobody reads: drop what no console will ever want rather than grow.
    if (unsent.size() > 65536) unsent.clear();
  }

  if (!options.link.empty()) sim::RemovePtyLink(options.link, name);
  close(hold);
  close(master);
  return 0;
}
