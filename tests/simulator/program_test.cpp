// The real velto-sim program on its pseudo-terminal: plain POSIX I/O and the
// console's own TApdComPort. Every wait is bounded; the program is ended at the end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/comms/com_port.h"
#include "registry/temp_files.h"
#include "simulator/sim_test_util.h"

// POSIX leaves it to the program to declare this; it hands the test's own environment on to the
// child.
extern char** environ;

namespace {

using namespace simtest;
using Clock = std::chrono::steady_clock;

// velto-sim started with arguments; the pty path is the first line it prints.
class SimProgram {
 public:
  // Starts the program and returns once its first line is complete, its output has ended or 5
  // seconds have passed. Tests can therefore use FirstLine() straight away, and find it empty when
  // nothing was printed.
  explicit SimProgram(const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0) return;
    int err[2];
    if (pipe(err) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    std::vector<std::string> all = {VELTO_SIM_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of `all`, so `all` must stay alive and unchanged until the
    // spawn call has returned.
    for (auto& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, VELTO_SIM_PROGRAM, &actions, nullptr, argv.data(), environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its copies of the write ends. While it holds one, the pipe never
    // reports its end, and a program that exits without printing would cost the full 5 seconds
    // below.
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
    // Lets ReadErrors() take what is there and return at once while the program is still running.
    fcntl(err_, F_SETFL, O_NONBLOCK);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    char c = 0;
    while (pid_ > 0 && Clock::now() < deadline) {
      pollfd watch{out_, POLLIN, 0};
      if (poll(&watch, 1, 100) <= 0) continue;
      // Reads a byte at a time to stop right after the newline. At the end of the output the read
      // gives 0 and an unfinished line is kept as it is.
      if (read(out_, &c, 1) != 1 || c == '\n') break;
      first_line_ += c;
    }
  }

  ~SimProgram() { Stop(); }

  // SIGTERM, then the exit status within two seconds (SIGKILL after that: -1).
  int Stop() { return Wait(true); }

  // The exit status of a program that ends by itself, within two seconds.
  int Wait(bool terminate = false) {
    // Makes a second call harmless, such as the destructor's after Stop(): it returns the
    // remembered status. It also keeps -1 away from kill(), where it would mean every process the
    // user may signal.
    if (pid_ <= 0) return status_;
    if (terminate) kill(pid_, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    int status = 0;
    while (Clock::now() < deadline) {
      // Emptying stderr on each round keeps a talkative program from blocking on a full pipe and
      // so never exiting.
      ReadErrors();
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        // A program ended by a signal has no exit status and counts as -1.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        Closed();
        return status_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    // SIGKILL cannot be ignored, so this wait may block; it collects the child so that no zombie
    // is left.
    waitpid(pid_, &status, 0);
    pid_ = -1;
    Closed();
    return status_ = -1;
  }

  const std::string& FirstLine() const { return first_line_; }
  // What it wrote on stderr until it ended.
  const std::string& Errors() const { return errors_; }

 private:
  // Ends at the end of the pipe (0) as well as when nothing is waiting (-1).
  void ReadErrors() {
    char buffer[512];
    ssize_t count = 0;
    while ((count = read(err_, buffer, sizeof buffer)) > 0) errors_.append(buffer, count);
  }
  void Closed() {
    // Picks up what was written between the last round and the exit; the descriptors must still be
    // open for it.
    ReadErrors();
    close(out_);
    close(err_);
  }

  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  int status_ = -1;
  std::string first_line_;
  std::string errors_;
};

TEST(SimProgram, ServesAPseudoTerminalWithPlainPosixIo) {
  SimProgram program({"--instant"});
  const std::string path = program.FirstLine();
  ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << "printed: " << path;
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  termios raw{};
  tcgetattr(fd, &raw);
  // In its normal mode a terminal echoes, waits for whole lines and translates or acts on some
  // control bytes, which would spoil binary frames.
  cfmakeraw(&raw);
  tcsetattr(fd, TCSANOW, &raw);
  const Bytes request = MemoryRequest(addrMgrInfo);
  ASSERT_EQ(write(fd, request.data(), request.size()), 8);
  Bytes reply;
  const auto deadline = Clock::now() + std::chrono::seconds(3);
  // The reply may arrive in pieces, so they are gathered until all 264 bytes are there or 3
  // seconds are over.
  while (reply.size() < 264 && Clock::now() < deadline) {
    pollfd watch{fd, POLLIN, 0};
    if (poll(&watch, 1, 100) <= 0) continue;
    uint8_t buffer[512];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) reply.insert(reply.end(), buffer, buffer + n);
  }
  close(fd);
  ASSERT_EQ(reply.size(), 264u);
  const IoBuffer io(reply);
  EXPECT_TRUE(MemoryReplyValid(io.bytes));
  EXPECT_EQ(io.Word(0), 850);
  EXPECT_EQ(program.Stop(), 0) << "ends cleanly on SIGTERM";
}

// Waits (bounded) until the port holds count bytes.
bool WaitFor(TApdComPort& port, int count, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  // The count is tested before the time, so bytes that are already there succeed even with a limit
  // of zero.
  while (port.GetInBuffUsed() < count) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(SimProgram, ExchangesFramesWithTheConsolesComPort) {
  SimProgram program({"--firmware", "9.00", "--application", "2.18"});  // paced, 9600 baud
  const std::string path = program.FirstLine();
  ASSERT_FALSE(path.empty());
  TApdComPort port;
  port.SetDeviceOverride(path);
  port.SetOpen(true);
  ASSERT_TRUE(port.Open());

  const Bytes request = MemoryRequest(addrMgrInfo);
  const auto sent = Clock::now();
  port.FlushOutBuffer();
  port.FlushInBuffer();
  port.PutBlock(request.data(), static_cast<int>(request.size()));
  ASSERT_TRUE(WaitFor(port, 264, std::chrono::seconds(3)));
  // At ten bits a byte, 264 bytes take 2640 / 9600 = 275 ms. The bound of 250 leaves some margin
  // and still fails if the reply comes all at once.
  EXPECT_GE(Clock::now() - sent, std::chrono::milliseconds(250)) << "264 bytes at 9600 baud";
  uint8_t io[kIoBufferSize] = {};
  EXPECT_EQ(port.GetBlock(io, port.GetInBuffUsed()), 264);
  EXPECT_TRUE(MemoryReplyValid(io));
  // The versions from the command line come back times 100: 9.00 as 900 and 2.18 as 218.
  EXPECT_EQ(ReplyDataWord(io, 0), 900);
  EXPECT_EQ(ReplyDataWord(io, 2), 218);

  const Bytes command = Command(cmdRescanTimers);
  port.PutBlock(command.data(), 8);
  ASSERT_TRUE(WaitFor(port, 3, std::chrono::seconds(3)));
  EXPECT_EQ(port.GetBlock(io, 3), 3);
  port.SetOpen(false);
  EXPECT_EQ(program.Stop(), 0);
}

// What is at a path, for comparing before and after.
std::string Entry(const std::string& path) {
  struct stat info {};
  // lstat looks at the link itself and not at its target, so a dangling link is still reported as
  // a link.
  if (lstat(path.c_str(), &info) != 0) return "nothing";
  if (S_ISLNK(info.st_mode)) return "link to " + std::filesystem::read_symlink(path).string();
  if (S_ISDIR(info.st_mode)) return "folder";
  return "file: " + ReadText(path);
}

TEST(SimProgramLink, WhatIsNotALinkToAPseudoTerminalIsKeptAndTheSimulatorSaysWhy) {
  const struct {
    const char* name;
    std::function<void(const std::string& path)> make;
    const char* reason;
  } cases[] = {
      {"a regular file", [](const std::string& path) { WriteText(path, "COM1 notes\n"); },
       "is a regular file, not a link to a pseudo-terminal"},
      {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); },
       "is a folder, not a link"},
      {"a link to a file",
       [](const std::string& path) {
         // The target is named after the path with .txt added, so the reason expected below can
         // match the end of the target's name.
         WriteText(path + ".txt", "kept\n");
         std::filesystem::create_symlink(path + ".txt", path);
       },
       ".txt, not a link to a pseudo-terminal"},
      {"a dangling link elsewhere",
       [](const std::string& path) { std::filesystem::create_symlink("/dev/velto-gone", path); },
       "is a link to /dev/velto-gone, not"},
  };
  for (const auto& c : cases) {
    TempFolder temp;
    const std::string path = temp / "velto-com1";
    c.make(path);
    // Taken before the start and compared afterwards: a refusal must leave the kind of entry, and
    // its text or target, as they were.
    const std::string before = Entry(path);
    SimProgram program({"--instant", "--link", path});
    // Wait() sends no signal here, so the status 1 has to come from the program ending by itself.
    EXPECT_EQ(program.Wait(), 1) << c.name;
    EXPECT_EQ(program.FirstLine(), "") << c.name << ": no terminal offered";
    EXPECT_EQ(Entry(path), before) << c.name;
    EXPECT_NE(program.Errors().find("velto-sim: will not start: " + path + " "), std::string::npos)
        << c.name << ": " << program.Errors();
    EXPECT_NE(program.Errors().find(c.reason), std::string::npos)
        << c.name << ": " << program.Errors();
  }
}

// A fresh path or a link left by a simulator that was killed: the link is made, and
// it goes at exit.
TEST(SimProgramLink, MadeOverNothingOrAStaleLinkAndRemovedAtExit) {
  for (const char* stale : {"", "/dev/pts/999999"}) {
    TempFolder temp;
    const std::string path = temp / "velto-com1";
    if (*stale) std::filesystem::create_symlink(stale, path);
    SimProgram program({"--instant", "--link", path});
    ASSERT_EQ(program.FirstLine().rfind("/dev/pts/", 0), 0u) << stale << program.Errors();
    // The link is checked as soon as the first line has been read, so the program has to make it
    // before it prints the terminal's path.
    EXPECT_EQ(Entry(path), "link to " + program.FirstLine()) << stale;
    EXPECT_EQ(program.Stop(), 0);
    EXPECT_EQ(Entry(path), "nothing") << stale;
  }
}

// A second simulator on the same path takes the link over; the first one's exit
// leaves it, and what someone puts there meanwhile outlives the second.
TEST(SimProgramLink, AtExitOnlyItsOwnLinkIsRemoved) {
  TempFolder temp;
  const std::string path = temp / "velto-com1";
  SimProgram first({"--instant", "--link", path});
  // The constructor of `first` has already waited for its line, so the first link is in place
  // before the second program starts and takes it over.
  SimProgram second({"--instant", "--link", path});
  ASSERT_FALSE(second.FirstLine().empty()) << second.Errors();
  ASSERT_NE(first.FirstLine(), second.FirstLine());
  EXPECT_EQ(Entry(path), "link to " + second.FirstLine());
  // By now the link leads to the second program's terminal, so the first has to compare the target
  // with its own before removing anything.
  EXPECT_EQ(first.Stop(), 0);
  EXPECT_EQ(Entry(path), "link to " + second.FirstLine()) << "the second's link is in place";

  // Puts a regular file where the second program's link was; its exit must not delete that by name
  // alone.
  std::filesystem::remove(path);
  WriteText(path, "mine\n");
  EXPECT_EQ(second.Stop(), 0);
  EXPECT_EQ(Entry(path), "file: mine\n");
}

TEST(SimProgram, HelpAndBadOptions) {
  SimProgram help({"--help"});
  // With --help the first line is the usage text and no terminal path, and the program ends
  // without being told to.
  EXPECT_EQ(help.FirstLine(), "Usage: velto-sim [options]");
  EXPECT_EQ(help.Wait(), 0);
  SimProgram bad({"--mode", "both"});
  EXPECT_TRUE(bad.FirstLine().empty()) << "the error goes to stderr";
  // Bad options end with 2, which sets them apart from the 1 of a refused link path.
  EXPECT_EQ(bad.Wait(), 2);
}

}  // namespace
