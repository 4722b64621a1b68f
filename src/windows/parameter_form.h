#pragma once
// The bed parameter window: one row per bed, one column per parameter number, as
// the engine uploads them. Behind the password, a click on a cell opens the
// change-parameter dialog for that bed and parameter.
#include "platform/os/mutex.h"
#include "platform/ui/form.h"

// The lock: the typed password must equal this bed parameter, whose value is never
// shown in the clear (its grid cell carries LockMaskText).
constexpr int LockBed = 1;
constexpr int LockParam = 6;
constexpr const char* LockMaskText = "******";

class TParameterForm : public TForm {
 public:
  TParameterForm();
  void FormCreate();
  void ReleaseInstanceMutex();

  // Controls, in declaration order.
  TStringGrid StringGrid1;  // column 0: bed numbers; row 0: parameter headers
  TBevel Bevel1;
  TBitBtn BitBtn1;  // Close
  TLabel Label1;    // status text, written by the engine
  TLabel Label2;
  TEdit Edit1;  // password, masked

  // Handlers.
  void StringGrid1Click();
  void BitBtn1Click();
  void FormHide();
};

extern TParameterForm* ParameterForm;
// The single-instance mutex, held from start-up until the main window closes.
extern HANDLE InstanceMutex;
