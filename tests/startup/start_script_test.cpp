// scripts/start.sh without a display: one line that says what the console needs, a
// non-zero exit, and nothing set up or built. The script runs with a PATH that holds
// only `dirname`, so that a script that went on could not install or build anything.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "registry/temp_files.h"

namespace {

struct Outcome {
  int status = -1;  // the exit status; -1 when it did not end by itself in ten seconds
  std::string out, err;
};

// Runs the script with exactly the environment given.
Outcome RunStartScript(std::vector<std::string> environment) {
  Outcome outcome;
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return outcome;
  const std::string script = std::string(VELTO_SOURCE_DIR) + "/scripts/start.sh";
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    close(out[0]);
    close(err[0]);
    std::vector<char*> env;
    for (auto& entry : environment) env.push_back(entry.data());
    env.push_back(nullptr);
    execle("/bin/bash", "bash", script.c_str(), static_cast<char*>(nullptr), env.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  pollfd watch[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* texts[2] = {&outcome.out, &outcome.err};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int open_pipes = 2;
  while (open_pipes > 0 && std::chrono::steady_clock::now() < deadline) {
    if (poll(watch, 2, 100) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (!(watch[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[512];
      const ssize_t count = read(watch[i].fd, buffer, sizeof buffer);
      if (count > 0) {
        texts[i]->append(buffer, count);
      } else {
        watch[i].fd = -1;
        --open_pipes;
      }
    }
  }
  int status = 0;
  if (open_pipes > 0) kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  if (open_pipes == 0 && WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
  close(out[0]);
  close(err[0]);
  return outcome;
}

// A script that goes on past the check runs scripts/setup.sh, whose `env bash` finds
// no bash on that PATH: it ends at once, having done nothing.
TEST(StartScript, WithoutADisplayItSaysWhatItNeedsInOneLineAndEnds) {
  TempFolder bin;
  std::filesystem::create_symlink("/usr/bin/dirname", bin / "dirname");
  const std::string refusal =
      "velto2000 needs a graphical session: neither DISPLAY nor WAYLAND_DISPLAY is set "
      "(start it from a desktop, or under xvfb-run)\n";
  const struct {
    const char* name;
    std::vector<std::string> environment;
    bool refused;
  } cases[] = {
      {"no display variables", {}, true},
      {"empty display variables", {"DISPLAY=", "WAYLAND_DISPLAY="}, true},
      {"the X platform asked for", {"QT_QPA_PLATFORM=xcb"}, true},
      {"the Wayland platform asked for", {"QT_QPA_PLATFORM=wayland"}, true},
      {"an X display", {"DISPLAY=:99"}, false},
      {"a Wayland display", {"WAYLAND_DISPLAY=wayland-0"}, false},
      {"the offscreen platform", {"QT_QPA_PLATFORM=offscreen"}, false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> environment = c.environment;
    environment.push_back("PATH=" + bin.Path());
    const Outcome outcome = RunStartScript(environment);
    EXPECT_EQ(outcome.out, "") << c.name;
    if (c.refused) {
      EXPECT_EQ(outcome.status, 1) << c.name << "\n" << outcome.err;
      EXPECT_EQ(outcome.err, refusal) << c.name;
    } else {
      EXPECT_NE(outcome.status, 0) << c.name << "\n" << outcome.err;
      EXPECT_EQ(outcome.err.find("graphical session"), std::string::npos) << c.name;
    }
  }
}

}  // namespace
