/*
 * Lays out a small dialog with two three-way radio groups and a default OK button; the choices are
 * set and read from outside through the public groups.
 */
#include "startup/intercom_form.h"

TIntercomForm* IntercomForm = nullptr;

// The item order matters: the chosen index is saved as the setting, 0 for off, 1 for all rooms, 2
// for individual rooms.
TIntercomForm::TIntercomForm()
    : TForm("IntercomForm", "Intercom Setup"),
      RadioGroup1(this, "RadioGroup1", 8, 8, 305, 81, "Message During Delay",
                  {"Don't Play Messages During Delay", "Play SAME Message for ALL Rooms",
                   "Play DIFFERENT Message for Individual Rooms"},
                  1, TTabOrder{1}),
      RadioGroup2(
          this, "RadioGroup2", 8, 96, 305, 81, "Message During Cool Down and Dirty Room",
          {"Don't Play Messages During Cool Down and Dirty Room", "Play SAME Message for ALL Rooms",
           "Play DIFFERENT Message for Individual Rooms"},
          1, TTabOrder{2}),
      BitBtn1(this, "BitBtn1", 104, 184, 121, 25, "OK", bkOK, TTabOrder{0}) {
  SetBorderStyle(bsDialog);
  SetClientSize(322, 218);
  SetPosition(poScreenCenter);
  SetFont(TFont{});
  BitBtn1.SetDefault(true);
}
