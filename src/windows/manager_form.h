#pragma once
// The Manager access window: the room grid, the activity log with its Clear button,
// and the menu of Manager-wide utilities.
#include "platform/ui/form.h"

// Below this screen width the Manager access window goes to the top of the screen,
// and the parameter list it opens to the centre.
constexpr int NarrowScreenWidth = 1024;

class TManagerForm : public TForm {
 public:
  TManagerForm();

  TListBox ListBox1;  // the activity log, newest line on top
  TButton Button1;
  TStringGrid StringGrid1;  // the room grid: row r is room r
  TMainMenu MainMenu1;
  TMenuItem& ManagerProgram1;
  TMenuItem& DownloadProgramtoMAnager1;
  TMenuItem& N1;
  TMenuItem& EditManagerSetup1;
  TMenuItem& N2;
  TMenuItem& ResetManager2;
  TMenuItem& N3;
  TMenuItem& AutoAddressEntireSystem1;
  TMenuItem& ParamaterUtilities1;
  TMenuItem& UploadParamatersfromBeds1;

  // Handlers, bound by BindHandlers.
  void BindHandlers();
  void DownloadProgramtoMAnager1Click();
  void EditManagerSetup1Click();
  void ResetManager2Click();
  void AutoAddressEntireSystem1Click();
  void UploadParamatersfromBeds1Click();
  void StringGrid1Click();
  void Button1Click();
  void FormHide();
};

extern TManagerForm* ManagerForm;
