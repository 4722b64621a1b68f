// Test entry: the program's own folders, an offscreen application object, the
// guard against unanswered windows, then every test of the program, each from a
// fresh start.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/os/printer.h"
#include "platform/ui/application.h"
#include "support/app_env.h"
#include "support/window_guard.h"

namespace {

// What one test leaves (files, answers scripted for its windows, boxes seen, a
// pretended screen) never reaches the next.
class FreshStartPerTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    FreshTestFiles();
    Application->BoxScript = nullptr;
    Application->ModalScript = nullptr;
    Application->Boxes.clear();
    PrinterDialogScript = nullptr;
    Screen->WidthOverride = 0;
  }
};

}  // namespace

int main(int argc, char** argv) {
  UseTestFolders();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStartPerTest);
  Application->Initialize(argc, argv);
  InstallWindowGuard();
  const int result = RUN_ALL_TESTS();
  Application->Finalize();
  RemoveTestFolders();
  return result;
}
