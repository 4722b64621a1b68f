#include "platform/ui/application.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QStyleHints>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/text/exceptions.h"
#include "platform/ui/form.h"

namespace {
TApplication the_application;
TScreen the_screen;
std::unique_ptr<QApplication> native_app;
}  // namespace

TApplication* Application = &the_application;
TScreen* Screen = &the_screen;

TApplication::TApplication() = default;
TApplication::~TApplication() = default;

void TApplication::Initialize(int& argc, char** argv) {
  if (!QApplication::instance()) native_app = std::make_unique<QApplication>(argc, argv);
  if (argc > 0 && argv && argv[0]) {
    title_ = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName().toStdString();
  }
  terminated_ = false;
  // Process-level test seam: answer every box with its default button and write it
  // to a file, so that a test driving the real program sees every box shown.
  if (const char* log = std::getenv("VELTO_BOX_LOG"); log && *log && !BoxScript) {
    const std::string path = log;
    BoxScript = [path](const TBoxRecord& box) {
      if (FILE* f = std::fopen(path.c_str(), "a")) {
        std::fprintf(f, "%s|%s\n", box.Caption.c_str(), box.Text.c_str());
        std::fclose(f);
      }
      return (box.Flags & 0x0F) == MB_YESNO ? IDYES : IDOK;
    };
  }
}

void TApplication::Finalize() { native_app.reset(); }

void TApplication::Run() {
  if (terminated_) return;  // a termination already requested ends the loop at once
  QApplication::exec();
}

void TApplication::Terminate() {
  terminated_ = true;
  // exit(), not quit(): quit() first asks every window to close, and a window that
  // refuses (one without a close box) would keep the program running.
  QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  QCoreApplication::exit(0);
}

void TApplication::ProcessMessages() { QApplication::processEvents(); }

void TApplication::SetHintHidePause(int ms) {
  hint_hide_pause_ = ms;
  // Qt keeps a tooltip up for a time derived from its text; the pause is applied
  // per control by SetHint.
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, int flags) {
  TBoxRecord record{text, caption, flags, 0};
  int result;
  if (BoxScript) {
    result = BoxScript(record);
  } else {
    QMessageBox box;
    box.setText(QString::fromStdString(text));
    box.setWindowTitle(QString::fromStdString(caption));
    box.setAccessibleName(QString::fromStdString(caption));
    switch (flags & 0xF0) {
      case MB_ICONSTOP:
        box.setIcon(QMessageBox::Critical);
        break;
      case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
      case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
      case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
      default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    switch (flags & 0x0F) {
      case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
      case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
      case MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
      default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    const int pressed = box.exec();
    switch (pressed) {
      case QMessageBox::Ok:
        result = IDOK;
        break;
      case QMessageBox::Yes:
        result = IDYES;
        break;
      case QMessageBox::No:
        result = IDNO;
        break;
      default:
        result = (flags & 0x0F) == MB_OK ? IDOK : IDCANCEL;
        break;
    }
  }
  record.Result = result;
  Boxes.push_back(record);
  return result;
}

void TApplication::ShowException(const std::string& message) {
  MessageBox(message, title_, MB_OK | MB_ICONSTOP);
}

void TApplication::Guard(const std::function<void()>& handler) {
  if (!handler) return;
  try {
    handler();
  } catch (const Exception& e) {
    ShowException(e.Message());
  } catch (const std::exception& e) {
    ShowException(e.what());
  }
}

int TScreen::Width() const {
  if (WidthOverride > 0) return WidthOverride;
  if (auto* s = QGuiApplication::primaryScreen()) return s->geometry().width();
  return 1024;
}

int TScreen::Height() const {
  if (auto* s = QGuiApplication::primaryScreen()) return s->geometry().height();
  return 768;
}
