#pragma once
// The class library's printer: one document at a time on the printer chosen in the
// print dialog, drawn in the printer's device units; and its set-up and print
// dialogs.
#include <functional>
#include <memory>
#include <string>

class QPrinter;
class TCanvas;

class TPrinter {
 public:
  TPrinter();
  ~TPrinter();
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  // Starts a document; raises Exception when the printer cannot take one.
  void BeginDoc();
  // Ends the document, which sends it to the printer; raises Exception when it
  // could not be finished.
  void EndDoc();
  bool Printing() const;
  // The page being printed, in device pixels from its top left corner, with the
  // page's default font. Only between BeginDoc and EndDoc.
  TCanvas& Canvas();
  // Empty: the chosen printer. A path: a PDF file there instead, which needs no
  // printer. The print dialog may change it, as the operator chooses.
  void SetOutputFileName(const std::string& path);

  // Platform-internal: the QPrinter.
  QPrinter* Native() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The program's one printer.
TPrinter* Printer();

// Modal dialogs on Printer(); Execute is true when the operator confirms.
class TPrinterSetupDialog {
 public:
  bool Execute();
};

class TPrintDialog {
 public:
  bool Execute();
};

// Test seam: when set, answers the printer dialogs in place of their windows. It
// gets "PrinterSetupDialog" or "PrintDialog" and returns true for OK.
extern std::function<bool(const std::string& dialog)> PrinterDialogScript;
