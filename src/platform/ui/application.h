#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/types.h"

class TForm;

struct TBoxRecord {
  std::string Text;
  std::string Caption;
  int Flags = 0;
  int Result = 0;
};

// The application object: owns the message loop, message boxes, the standard
// error box for escaped exceptions, termination and the hint pause.
class TApplication {
 public:
  TApplication();
  ~TApplication();
  // Creates the native application; argv[0] gives the title (the executable's name).
  void Initialize(int& argc, char** argv);
  // Destroys the native application; call before main returns.
  void Finalize();
  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }
  void ProcessMessages();
  std::string Title() const { return title_; }
  void SetMainForm(TForm* form) { main_form_ = form; }
  TForm* MainForm() const { return main_form_; }
  void SetHintHidePause(int ms);
  int HintHidePause() const { return hint_hide_pause_; }

  // A modal message box; returns the button pressed (IDOK, IDCANCEL, IDYES, IDNO).
  int MessageBox(const std::string& text, const std::string& caption, int flags);
  // The standard error box: the message, a stop icon, OK, caption = Title().
  void ShowException(const std::string& message);
  // Runs a handler; an exception escaping it goes to the standard error box.
  void Guard(const std::function<void()>& handler);

  // Test seams. A box script answers every message box (and the error box) instead
  // of showing it; a modal script runs in place of a modal form's loop and returns
  // its modal result (0 = let the form's own ModalResult stand). Every box is
  // recorded in Boxes() whether scripted or not.
  std::function<int(const TBoxRecord&)> BoxScript;
  std::function<int(TForm&)> ModalScript;
  std::vector<TBoxRecord> Boxes;

 private:
  std::string title_ = "velto2000";
  TForm* main_form_ = nullptr;
  bool terminated_ = false;
  int hint_hide_pause_ = 2500;
};

class TScreen {
 public:
  int Width() const;
  int Height() const;
  // Tests can pretend a screen of another width (0 = the real one).
  int WidthOverride = 0;
};

extern TApplication* Application;
extern TScreen* Screen;
