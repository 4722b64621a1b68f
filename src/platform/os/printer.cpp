#include "platform/os/printer.h"

#include <QApplication>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "platform/text/exceptions.h"
#include "platform/ui/painter_canvas.h"

std::function<bool(const std::string& dialog)> PrinterDialogScript;

namespace {
// The printer's device pixel. Reports lay their lines out in device pixels for a
// page of this resolution with the default 8-point font; finer resolutions would
// make the lines overlap.
constexpr int kDeviceDpi = 300;
}  // namespace

struct TPrinter::Impl {
  QPrinter printer{QPrinter::HighResolution};
  std::unique_ptr<QPainter> painter;
  std::unique_ptr<PainterCanvas> canvas;
};

TPrinter::TPrinter() : impl_(std::make_unique<Impl>()) { impl_->printer.setResolution(kDeviceDpi); }

TPrinter::~TPrinter() = default;

void TPrinter::BeginDoc() {
  if (Printing()) throw Exception("Printing in progress");
  QPrinter& p = impl_->printer;
  p.setResolution(kDeviceDpi);  // the print dialog's choice of printer may have reset it
  auto painter = std::make_unique<QPainter>();
  if (!painter->begin(&p)) {
    const QString where = p.outputFileName().isEmpty() ? p.printerName() : p.outputFileName();
    throw Exception("Cannot print on \"" + where.toStdString() + "\"");
  }
  impl_->painter = std::move(painter);
  // Not full-page: the origin is the corner of the area the printer can mark, as
  // on a printer's device context (a PDF file gets Qt's default margins).
  impl_->canvas = std::make_unique<PainterCanvas>(impl_->painter.get());
  impl_->canvas->SetFont(TFont{});
}

void TPrinter::EndDoc() {
  if (!Printing()) throw Exception("Printer is not currently printing");
  impl_->canvas.reset();
  const bool done = impl_->painter->end();
  impl_->painter.reset();
  if (!done) throw Exception("The document could not be printed");
}

bool TPrinter::Printing() const { return impl_->painter != nullptr; }

TCanvas& TPrinter::Canvas() {
  if (!Printing()) throw Exception("Printer is not currently printing");
  return *impl_->canvas;
}

void TPrinter::SetOutputFileName(const std::string& path) {
  QPrinter& p = impl_->printer;
  p.setOutputFileName(QString::fromStdString(path));
  // A name without ".pdf" would leave the format to the native printer.
  if (!path.empty()) p.setOutputFormat(QPrinter::PdfFormat);
}

QPrinter* TPrinter::Native() const { return &impl_->printer; }

TPrinter* Printer() {
  // Made on first use, when the application object exists; kept until exit and
  // never destroyed after it.
  static TPrinter* const printer = new TPrinter;
  return printer;
}

namespace {
QPrinter* NativePrinter() { return Printer()->Native(); }
}  // namespace

bool TPrinterSetupDialog::Execute() {
  if (PrinterDialogScript) return PrinterDialogScript("PrinterSetupDialog");
  QPageSetupDialog dialog(NativePrinter(), QApplication::activeWindow());
  return dialog.exec() == QDialog::Accepted;
}

bool TPrintDialog::Execute() {
  if (PrinterDialogScript) return PrinterDialogScript("PrintDialog");
  QPrintDialog dialog(NativePrinter(), QApplication::activeWindow());
  return dialog.exec() == QDialog::Accepted;
}
