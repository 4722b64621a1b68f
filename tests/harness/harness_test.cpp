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
#include <memory>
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

// This program run with only the named child tests, in an environment with `env`
// added, its output kept in a file of its own.
class Child {
 public:
  Child(const std::string& filter, const std::map<std::string, std::string>& env = {}) {
    static int children = 0;
    log_ = TestTempDir() + "/child-" + std::to_string(++children) + ".log";
    pid_ = fork();
    if (pid_ == 0) {
      for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
      setenv(kChildFlag, "1", 1);
      const int out = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
      const std::string filter_arg = "--gtest_filter=" + filter;
      execl("/proc/self/exe", "test_harness", filter_arg.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Child() {
    if (status_ == kRunning) kill(pid_, SIGKILL), waitpid(pid_, nullptr, 0);
  }
  // Waits for the end, killing the child after `bound_ms` (a hang, not a speed
  // limit); the exit status, 128 + the signal, or kHung.
  int Wait(int bound_ms = 60000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(bound_ms);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        return status_ = kHung;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  std::string Output() const { return ReadText(log_); }

  static constexpr int kRunning = -2, kHung = -1;

 private:
  pid_t pid_ = -1;
  int status_ = kRunning;
  std::string log_;
};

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

  Child child("HarnessChild.Writes*:HarnessChild.Finds*", {{"VELTO_REGISTRY", store},
                                                           {"VELTO_DRIVES", user / "drives"},
                                                           {"VELTO_LOCK_DIR", user / "lock"},
                                                           {"VELTO_BOX_LOG", user / "boxes.log"},
                                                           {"HOME", user.Path()},
                                                           {"XDG_CONFIG_HOME", user / "config"},
                                                           {"XDG_DATA_HOME", user / "data"},
                                                           {"XDG_RUNTIME_DIR", user / "runtime"}});
  const int status = child.Wait();
  close(lock);
  const std::string output = child.Output();
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 2 tests"), std::string::npos) << output;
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

// Windows left to nobody, each in a child of its own (run side by side):
// - a modal form, and over it a Yes/No box (no Escape button of its own): each fails
//   the test naming its title and text, and is closed so that the code goes on and
//   the test ends;
// - a modal form without a close box, which no close ends: the program ends, naming it.
TEST(Harness, AWindowNobodyAnswersFailsItsTestWithinSecondsNamingIt) {
  struct Case {
    const char* name;
    const char* filter;
    int status;
    std::vector<std::string> said;
  } cases[] = {
      {"a form and a box over it",
       "HarnessChild.Opens*",
       1,
       {"A window nobody answered: \"Unanswered Form\": Nobody closes me",
        "A window nobody answered: \"Unanswered Box\": Yes or no?", "the code went on",
        "[  FAILED  ] HarnessChild.OpensAFormAndABoxNobodyAnswers"}},
      {"a form without a close box",
       "HarnessChild.Shows*",
       128 + SIGABRT,
       {"A window nobody answered: \"Stuck Form\": No way out (it does not close)"}},
  };
  std::vector<std::unique_ptr<Child>> children;
  for (const Case& c : cases) children.push_back(std::make_unique<Child>(c.filter));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const int status = children[i]->Wait();
    const std::string output = children[i]->Output();
    ASSERT_NE(status, Child::kHung) << "the child hung:\n" << output;
    EXPECT_EQ(status, c.status) << output;
    for (const std::string& text : c.said) EXPECT_NE(output.find(text), std::string::npos) << text;
  }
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

CHILD_TEST(ShowsAFormWithoutACloseBox) {
  TForm form("Stuck", "Stuck Form");
  form.SetBorderIcons(0);
  TLabel label(&form, "Label1", 8, 8, 0, 0, "No way out");
  form.ShowModal();
}

}  // namespace
