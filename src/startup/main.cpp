// The program entry.
#include "platform/text/exceptions.h"
#include "platform/ui/application.h"
#include "startup/program.h"

int main(int argc, char** argv) {
  try {
    Application->Initialize(argc, argv);
    CreateWindows();
    Application->Run();
  } catch (const Exception& e) {
    Application->ShowException(e.Message());
  }
  // Reached after a caught Exception too, so windows that CreateWindows had already made are freed
  // before Finalize.
  DestroyWindows();
  Application->Finalize();
  return 0;
}
