#pragma once
// The direct access window: one timer's values as the engine reads them in direct
// mode. Its handlers only write requests into the engine's direct-mode fields; the
// engine serves them at its next poll and writes the results back here.
#include "platform/os/printer.h"
#include "platform/ui/form.h"

class TVeltoDirect : public TForm {
 public:
  TVeltoDirect();

  // Controls, in declaration order.
  TPanel Panel2;
  TGroupBox GroupBox1;
  TLabel Label1;    // bed number
  TLabel Label2;    // session time
  TLabel Label3;    // status
  TLabel Label4;    // type
  TLabel Label5;    // version
  TLabel Label6;    // maximum time
  TLabel Label7;    // the parameter this poll cycle reads
  TButton Button1;  // Print
  TBitBtn BitBtn1;  // Start/Stop Session
  TLabel Label8;
  TEdit Edit1;  // highest parameter number to read and print
  TUpDown UpDown2;
  TLabel Label9;
  TEdit Edit2;  // bed number
  TUpDown UpDown1;
  TStringGrid StringGrid1;  // column c: parameter c; row 0 headers, row 1 values
  TPrinterSetupDialog PrinterSetupDialog1;
  TPrintDialog PrintDialog1;

  // Handlers.
  void StringGrid1Click();
  void UpDown1Click();
  void BitBtn1Click();
  void FormHide();
  void Button1Click();

  // Draws the one-page report onto a page, in the page's device pixels.
  void DrawReport(TCanvas& page);
};

extern TVeltoDirect* VeltoDirect;
