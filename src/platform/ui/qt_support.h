#pragma once
// Platform-internal helpers shared by the ui .cpp files (never included by the
// system's code).
#include <QColor>
#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QObject>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <utility>

#include "platform/ui/control.h"
#include "platform/ui/types.h"

inline QString QStr(const std::string& s) { return QString::fromStdString(s); }
inline std::string StdStr(const QString& s) { return s.toStdString(); }

// A caption as shown: "&&" is one '&', a single '&' only marks the mnemonic.
inline QString StripMnemonic(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

// A caption or label text as a spoken name: without the mnemonic marker and without
// the blanks and the colon that lead on to what it names ("Password:" is "Password").
QString SpokenName(const QString& text);

QColor ToQColor(TColor color);
QFont ToQFont(const TFont& font);

inline int PointSizeOf(const TFont& font) { return font.Size > 0 ? font.Size : 8; }

// The name of the property that holds a control's own font size in points.
constexpr const char* kFontSizeProperty = "veltoFontSize";

// The property that marks a control's widget with its place in its parent's tab
// order, and the one that marks a radio group (one stop: its checked item).
constexpr const char* kTabOrderProperty = "veltoTabOrder";
constexpr const char* kRadioGroupProperty = "veltoRadioGroup";

// Sizes the font that TControl::SetFont set on w in points, or in pixels as at 96 dpi.
void ApplyFontDensity(QWidget* w, bool fixed_pixels);

// Names the unnamed edits, memos, combo boxes, lists and up-down arrows under root
// for assistive tools. Runs when a form is shown.
void NameByLabels(QWidget* root);

// The frame around a form (form.cpp).
QSize FormFrame(const QWidget* w);

// The widget that a control's children are placed in.
inline QWidget* ParentWidget(TControl* parent) { return parent ? parent->ClientNative() : nullptr; }

// Runs a handler on every event the object it is installed on receives (as that
// object's event filter); it never stops an event.
class EventWatcher : public QObject {
 public:
  EventWatcher(QObject* parent, std::function<void(QEvent*)> on_event)
      : QObject(parent), on_event_(std::move(on_event)) {}

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    on_event_(e);
    return false;
  }

 private:
  std::function<void(QEvent*)> on_event_;
};

// Offers each plain key press (no Shift, Ctrl or Alt) that the object it is installed
// on receives to a handler, which takes it (true) or lets it through.
class KeyWatcher : public QObject {
 public:
  KeyWatcher(QObject* parent, std::function<bool(int key)> on_key)
      : QObject(parent), on_key_(std::move(on_key)) {}

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    const auto* k = static_cast<QKeyEvent*>(e);
    if (k->modifiers() & ~Qt::KeypadModifier) return false;
    return on_key_(k->key());
  }

 private:
  std::function<bool(int key)> on_key_;
};
