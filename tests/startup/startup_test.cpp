// Program start-up: the windows, the main window's layout and buttons, and the
// single-instance guard with real processes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/timer_form.h"
#include "platform/ui/application.h"
#include "startup/main_form.h"
#include "startup/setup_form.h"
#include "support/app_env.h"
#include "windows/manager_form.h"
#include "windows/parameter_form.h"
#include "windows/status_form.h"

namespace {

TEST(Startup, OnlyTheMainWindowIsVisibleAndLaidOut) {
  EnsureWindows();
  EXPECT_TRUE(Form1->IsVisible());
  for (TForm* f : std::initializer_list<TForm*>{SetupForm, TimerForm, ManagerForm, ParameterForm,
                                                StatusForm}) {
    EXPECT_FALSE(f->IsVisible()) << f->Name();
  }
  EXPECT_EQ(Application->MainForm(), Form1);
  EXPECT_EQ(Form1->Caption(), "Velto 2k");
  EXPECT_FALSE(Form1->BorderIcons() & biMaximize);
  EXPECT_EQ(Form1->Image1.Width(), 209);
  EXPECT_EQ(Form1->Image1.Height(), 97);
  EXPECT_EQ(Form1->Memo1.Lines().front(), "VELTO 2k");
  EXPECT_EQ(Form1->BitBtn1.Caption(), "&Start");
  EXPECT_EQ(Form1->BitBtn2.Caption(), "Se&tup");
  EXPECT_EQ(Form1->BitBtn3.Caption(), "&Close");
  // The three buttons sit at a pitch of 72 pixels: 8, 80, 152.
  EXPECT_EQ(Form1->BitBtn1.Left(), 8);
  EXPECT_EQ(Form1->BitBtn2.Left(), 80);
  EXPECT_EQ(Form1->BitBtn3.Left(), 152);
  EXPECT_EQ(Application->HintHidePause(), 7000);
  Screenshot(*Form1, "main_window");
}

// Start puts the engine in esStart and switches Timer1 on from idle, waiting and polling states
// alike. In the two download states it must change neither, so a running download is not cut
// short. The row with 137 checks that the refusal does not reach past its range.
TEST(Startup, StartArmsTheEngineExceptDuringADownload) {
  EnsureWindows();
  struct Case {
    const char* name;
    int32_t before;
    int32_t after;
    bool timer_on;
  } cases[] = {
      {"idle", esIdle, esStart, true},
      {"waiting for the modem", 11, esStart, true},
      {"polling the Manager", esManagerPoll, esStart, true},
      {"download to the Manager", 133, 133, false},
      {"download to the boot loader", 145, 145, false},
      {"just after a download range", 137, esStart, true},
  };
  for (const auto& c : cases) {
    // Switched off before each click, so that an enabled timer afterwards can only be the click's
    // doing.
    TimerForm->Timer1.SetEnabled(false);
    TimerForm->EngineState = c.before;
    Form1->BitBtn1.Click();
    EXPECT_EQ(TimerForm->EngineState, c.after) << c.name;
    EXPECT_EQ(TimerForm->Timer1.Enabled(), c.timer_on) << c.name;
  }
  // The windows are shared by the tests of this program, so the engine is left idle with its timer
  // off for whichever runs next.
  TimerForm->Timer1.SetEnabled(false);
  TimerForm->EngineState = esIdle;
}

TEST(Startup, SetupShowsTheDialogModally) {
  EnsureWindows();
  TForm* shown = nullptr;
  // The script takes the place of the operator: it notes which form was shown and supplies the
  // modal result. It refers to a local variable, so it is removed again before the test returns.
  Application->ModalScript = [&](TForm& f) {
    shown = &f;
    return mrCancel;
  };
  Form1->BitBtn2.Click();
  Application->ModalScript = nullptr;
  EXPECT_EQ(shown, SetupForm);
}

// ---- two real processes -----------------------------------------------------

struct Program {
  pid_t pid = -1;
};

// Starts the program in a child process whose environment is changed without touching the test's
// own. Copies given the same lock_dir compete for one lock, while separate box logs tell which
// copy showed a message. The settings must overwrite (last argument 1), since the parent may
// already have set some of these names. If execl fails, _exit ends the child with 127 without
// running the test program's exit handlers.
Program Launch(const std::string& lock_dir, const std::string& box_log) {
  Program p;
  p.pid = fork();
  if (p.pid == 0) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("VELTO_LOCK_DIR", lock_dir.c_str(), 1);
    setenv("VELTO_BOX_LOG", box_log.c_str(), 1);
    setenv("VELTO_REGISTRY", (lock_dir + "/registry.reg").c_str(), 1);
    setenv("VELTO_DRIVES", (lock_dir + "/drives").c_str(), 1);
    execl(VELTO_PROGRAM, VELTO_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  return p;
}

// Probes the lock by trying to take it without waiting: a refusal means another process has it.
// The file is opened without O_CREAT, so a missing lock file counts as not held.
bool LockHeld(const std::string& lock_dir) {
  const int fd = open((lock_dir + "/Velto2000.lock").c_str(), O_RDWR);
  if (fd < 0) return false;
  const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
  if (!held) flock(fd, LOCK_UN);
  close(fd);
  return held;
}

// Polls every 20 ms and returns at the first true result, so a condition that reaps a child is not
// called again after it succeeds. The last call after the deadline catches a change that came
// during the final sleep.
bool WaitFor(const std::function<bool()>& done, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

// A file that does not exist reads as "", so the checks for an empty log also pass when no log was
// written.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(SingleInstance, SecondCopySaysAlreadyLoadedAndEnds) {
  // A writable array, because mkdtemp replaces the X characters in place.
  char pattern[] = "/tmp/velto-instance-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const std::string first_log = dir + "/first.log", second_log = dir + "/second.log";

  Program first = Launch(dir, first_log);
  ASSERT_TRUE(WaitFor([&] { return LockHeld(dir); }, 15000)) << "first copy never started";

  Program second = Launch(dir, second_log);
  int status = 0;
  // With WNOHANG, waitpid gives 0 while the child runs and its pid once it has ended, filling in
  // status for the checks below.
  ASSERT_TRUE(WaitFor([&] { return waitpid(second.pid, &status, WNOHANG) == second.pid; }, 15000))
      << "second copy did not end";
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadAll(second_log), "velto2000|Velto 2000 Already Loaded\n");
  EXPECT_EQ(waitpid(first.pid, &status, WNOHANG), 0) << "the first copy must keep running";
  EXPECT_TRUE(LockHeld(dir));

  kill(first.pid, SIGTERM);
  // Waits for the real end of the process: its lock is released by then and its log is complete. A
  // lock seen held further down must therefore belong to the third copy.
  waitpid(first.pid, &status, 0);
  EXPECT_EQ(ReadAll(first_log), "");

  Program third = Launch(dir, dir + "/third.log");
  EXPECT_TRUE(WaitFor([&] { return LockHeld(dir); }, 15000)) << "a new copy starts normally";
  EXPECT_EQ(waitpid(third.pid, &status, WNOHANG), 0);
  kill(third.pid, SIGTERM);
  waitpid(third.pid, &status, 0);
  EXPECT_EQ(ReadAll(dir + "/third.log"), "");
}

}  // namespace
