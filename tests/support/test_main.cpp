// Test entry: an offscreen application object, then every test of the program.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ui/application.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  Application->Initialize(argc, argv);
  const int result = RUN_ALL_TESTS();
  Application->Finalize();
  return result;
}
