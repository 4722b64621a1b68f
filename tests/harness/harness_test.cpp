// The test programs' own safety: a run never reaches the user's files whatever the
// environment says, no test sees another's files, and a window nobody answers ends
// its test within seconds. Each is proved on this program re-run as a child, whose
// tests (registered only in the child) do what a careless test would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/timer_form.h"
#include "platform/os/paths.h"
#include "platform/os/registry.h"
#include "platform/os/registry_store.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/labels.h"
#include "registry/temp_files.h"
#include "startup/setup_form.h"
#include "support/app_env.h"
#include "support/window_guard.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kChildFlag = "VELTO_HARNESS_CHILD";

struct ChildRun {
  int status = -1;  // the exit status, or -1 when it had to be killed
  std::string output;
};

// This program with only the named child tests, in an environment with `env` added;
// killed after `bound_ms` (a hang, not a speed limit).
ChildRun RunChild(const std::string& filter, const std::map<std::string, std::string>& env,
                  int bound_ms) {
  const std::string log = TestTempDir() + "/child.log";
  const pid_t pid = fork();
  if (pid == 0) {
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    setenv(kChildFlag, "1", 1);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    const std::string filter_arg = "--gtest_filter=" + filter;
    execl("/proc/self/exe", "test_harness", filter_arg.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ChildRun run;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(bound_ms);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      run.output = ReadText(log);
      return run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.output = ReadText(log);
  return run;
}

// The child's tests: part of this program only when it runs as the child.
class ChildTest : public ::testing::Test {
 public:
  explicit ChildTest(void (*body)()) : body_(body) {}
  void TestBody() override { body_(); }

 private:
  void (*body_)();
};

bool RegisterChildTest(const char* name, void (*body)(), int line) {
  if (std::getenv(kChildFlag)) {
    ::testing::RegisterTest("HarnessChild", name, nullptr, nullptr, __FILE__, line,
                            [body]() -> ::testing::Test* { return new ChildTest(body); });
  }
  return true;
}

#define CHILD_TEST(name)                                                                    \
  void name();                                                                              \
  [[maybe_unused]] const bool name##_registered = RegisterChildTest(#name, name, __LINE__); \
  void name()

// Every file below a folder with its bytes (folders as names alone).
std::map<std::string, std::string> Tree(const std::string& root) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().string().substr(root.size());
    tree[name] = entry.is_regular_file() ? ReadText(entry.path()) : "<folder>";
  }
  return tree;
}

// ---- a pretend user's files --------------------------------------------------

// The user's settings, work folder and a running console's lock, as the README
// has the user keep them; the child is pointed at all of them.
TEST(Harness, ARunWithTheUsersFoldersSetLeavesTheUsersFilesAsTheyWere) {
  TempFolder user;
  const std::string store = user / "config/velto2000/registry.reg";
  WriteText(store,
            "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\KTL\\Velto2000\\Config]\n"
            "\"Path\"=\"C:\\\\Q-Tor\"\n\"ComNum\"=dword:00000002\n\n");
  WriteText(user / "drives/c/Q-Tor/VeltoPhoneBook.INI", "[Office]\nNumber=5551234\n");
  WriteText(user / "boxes.log", "");
  fs::create_directories(user / "lock");
  // The user's console is running: its lock is held.
  const int lock = open((user / "lock/Velto2000.lock").c_str(), O_RDWR | O_CREAT, 0666);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
  const auto before = Tree(user.Path());

  const ChildRun run = RunChild("HarnessChild.Writes*:HarnessChild.Finds*",
                                {{"VELTO_REGISTRY", store},
                                 {"VELTO_DRIVES", user / "drives"},
                                 {"VELTO_LOCK_DIR", user / "lock"},
                                 {"VELTO_BOX_LOG", user / "boxes.log"},
                                 {"HOME", user.Path()},
                                 {"XDG_CONFIG_HOME", user / "config"},
                                 {"XDG_DATA_HOME", user / "data"},
                                 {"XDG_RUNTIME_DIR", user / "runtime"}},
                                60000);
  close(lock);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("[  PASSED  ] 2 tests"), std::string::npos) << run.output;
  EXPECT_EQ(Tree(user.Path()), before);
}

// What a test does with the program's files: the windows (they take the lock), the
// settings saved, a file in the work folder; then it leaves the store damaged.
CHILD_TEST(WritesTheSettingsAndLeavesTheStoreDamaged) {
  EnsureWindows();
  EXPECT_FALSE(Application->Terminated()) << "the guard found another console";
  SetupForm->ComNum = 5;
  SetupForm->SaveSettings();
  ASSERT_TRUE(ForceDirectories(kWorkFolder));
  WriteText(NativePath(std::string(kWorkFolder) + "\\probe.txt"), "probe");
  WriteText(RegistryStorePath(), "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\n");
}

// The next test starts on an empty store and an empty drive folder.
CHILD_TEST(FindsAFreshStoreAndDriveFolder) {
  EXPECT_NO_THROW(TRegistryStore::Load(RegistryStorePath()));
  EXPECT_FALSE(fs::exists(RegistryStorePath()));
  EXPECT_FALSE(DirectoryExists(kWorkFolder));
}

// ---- a window nobody answers ---------------------------------------------------

// A modal form, and over it a Yes/No box (no Escape button of its own), both left to
// nobody: each fails the test naming its title and text, and is closed so that the
// code goes on and the test ends.
TEST(Harness, AWindowNobodyAnswersFailsItsTestWithinSecondsNamingIt) {
  const ChildRun run = RunChild("HarnessChild.Opens*", {}, 60000);
  ASSERT_NE(run.status, -1) << "the child hung:\n" << run.output;
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("A window nobody answered: \"Unanswered Form\": Nobody closes me"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("A window nobody answered: \"Unanswered Box\": Yes or no?"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("the code went on"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("[  FAILED  ] HarnessChild.OpensAFormAndABoxNobodyAnswers"),
            std::string::npos)
      << run.output;
}

CHILD_TEST(OpensAFormAndABoxNobodyAnswers) {
  TForm form("Unanswered", "Unanswered Form");
  TLabel label(&form, "Label1", 8, 8, 0, 0, "Nobody closes me");
  int answer = 0;
  QTimer::singleShot(0, [&] {
    answer = Application->MessageBox("Yes or no?", "Unanswered Box", MB_YESNO | MB_ICONQUESTION);
  });
  const int result = form.ShowModal();
  EXPECT_EQ(result, mrCancel);
  EXPECT_NE(answer, IDYES);
  std::printf("the code went on\n");
}

}  // namespace
