#pragma once
// The comms status window: the link's lights, buffer counts, state number, action
// text, Manager versions, date and time, and a row of eight byte values. The engine
// writes every value; the window only asks for the link to end.
#include "platform/comms/status_light.h"
#include "platform/ui/form.h"

class TStatusForm : public TForm {
 public:
  TStatusForm();

  TStringGrid StringGrid1;
  TPanel Panel1;  // holds every control below
  TLabel Label1;
  TLabel Label2;
  TApdStatusLight TXLight1;
  TApdStatusLight RXLight1;
  TLabel Label8;
  TLabel Label9;
  TBevel Bevel1;
  TLabel Label3;
  TLabel Label10;
  TBevel Bevel2;
  TLabel Label4;
  TLabel Label5;
  TBevel Bevel3;
  TLabel Label6;
  TLabel Label7;
  TBevel Bevel4;
  TLabel Label11;
  TBevel Bevel5;
  TBitBtn BitBtn1;

  void BitBtn1Click();
  void FormHide();
};

extern TStatusForm* StatusForm;
