#include "windows/manager_form.h"

TManagerForm* ManagerForm = nullptr;

TManagerForm::TManagerForm()
    : TForm("ManagerForm", "Manager Access"),
      ListBox1(this, "ListBox1", 8, 0, 257, 353),
      Button1(this, "Button1", 8, 376, 257, 17, "Clear &Log"),
      StringGrid1(this, "StringGrid1", 597 - 326, 0, 326, 396, 6, 65, 1, 1),
      MainMenu1(this, "MainMenu1"),
      ManagerProgram1(MainMenu1.Add("ManagerProgram1", "<&Manager Utilities>")),
      DownloadProgramtoMAnager1(
          ManagerProgram1.Add("DownloadProgramtoMAnager1", "&Download Program from PC to Manager")),
      N1(ManagerProgram1.Add("N1", "-")),
      EditManagerSetup1(ManagerProgram1.Add("EditManagerSetup1", "&Edit Manager Setup")),
      N2(ManagerProgram1.Add("N2", "-")),
      ResetManager2(ManagerProgram1.Add("ResetManager2", "&Rescan Timers")),
      N3(ManagerProgram1.Add("N3", "-")),
      AutoAddressEntireSystem1(
          ManagerProgram1.Add("AutoAddressEntireSystem1", "Auto Address Q-Tor® System")),
      ParamaterUtilities1(MainMenu1.Add("ParamaterUtilities1", "<&Bed Parameter Utilities>")),
      UploadParamatersfromBeds1(
          ParamaterUtilities1.Add("UploadParamatersfromBeds1", "&Upload Parameters from Beds")) {
  SetBorderStyle(bsSingle);
  SetBorderIcons(biSystemMenu | biMinimize);
  SetScaled(false);
  SetFont(TFont{});
  // Before sizing, with the font set: the client area is below the menu bar, whose
  // height follows the font.
  MainMenu1.Realize();
  SetClientSize(597, 396);
  SetPosition(poScreenCenter);
  SetColor(clBtnFace);

  ListBox1.SetBorderStyle(bsNoBorder);
  ListBox1.SetFont({"Arial", 8, clWindowText, fsNone});
  ListBox1.SetItemHeight(14);
  ListBox1.Add("Activity Log");
  ListBox1.SetAccessibleName("Activity Log");
  StringGrid1.SetAccessibleName("Rooms");
  StringGrid1.SetAlign(alRight);
  const int widths[] = {30, 52, 57, 54, 55, 52};
  for (int col = 0; col < 6; ++col) StringGrid1.SetColWidth(col, widths[col]);
  StringGrid1.SetDefaultRowHeight(17);
  BindHandlers();
}
