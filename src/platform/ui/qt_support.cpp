#include "platform/ui/qt_support.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QTextEdit>
#include <QToolButton>
#include <QVariant>

// ---- colours and fonts ----------------------------------------------------

QColor ToQColor(TColor color) {
  if (color & 0x80000000u) {
    const QPalette pal = QApplication::palette();
    switch (color) {
      case clBtnFace:
        return pal.color(QPalette::Button);
      case clWindow:
        return pal.color(QPalette::Base);
      case clWindowText:
        return pal.color(QPalette::WindowText);
      default:
        return pal.color(QPalette::Window);
    }
  }
  return QColor((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

namespace {

// The stand-in for "MS Sans Serif" (DejaVu Sans, as fontconfig picks it) is about a
// fifth wider; drawn at this stretch (its condensed face where installed, else
// narrowed) texts take the widths that the layouts were drawn for, so that labels
// placed side by side ("Firmware: V99.99" beside "Application: V99.99") do not overlap.
constexpr int kMsSansSerifStretch = 82;

}  // namespace

QFont ToQFont(const TFont& font) {
  QFont f(QStr(font.Name));
  f.setPointSize(PointSizeOf(font));
  f.setBold(font.Style & fsBold);
  f.setItalic(font.Style & fsItalic);
  f.setUnderline(font.Style & fsUnderline);
  if (QString::compare(QStr(font.Name), "MS Sans Serif", Qt::CaseInsensitive) == 0) {
    f.setStretch(kMsSansSerifStretch);
  }
  return f;
}

// Sizes the font that was set on w (by TControl::SetFont) in points, or in pixels
// as at 96 dpi (the class library's font height: points * 96 / 72, rounded).
// Used by TForm::SetScaled for the controls already on the form.
void ApplyFontDensity(QWidget* w, bool fixed_pixels) {
  const QVariant size = w->property(kFontSizeProperty);
  if (!size.isValid()) return;
  QFont f = w->font();
  if (fixed_pixels) {
    f.setPixelSize((size.toInt() * 96 + 36) / 72);
  } else {
    f.setPointSize(size.toInt());
  }
  w->setFont(f);
}

// ---- names for assistive tools ---------------------------------------------

QString SpokenName(const QString& text) {
  QString name = StripMnemonic(text).trimmed();
  while (name.endsWith(':')) name = name.chopped(1).trimmed();
  return name;
}

namespace {

bool TakesALabel(QWidget* w) {
  return qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
         qobject_cast<QComboBox*>(w) || qobject_cast<QListWidget*>(w);
}

// The label that names w: one on its line that starts left of it (the nearest),
// else the nearest above it; labels that already name another control are passed over.
QLabel* LabelBeside(QWidget* w) {
  const QRect r = w->geometry();
  QLabel* left = nullptr;
  QLabel* above = nullptr;
  int left_gap = 1 << 30, above_gap = 1 << 30;
  for (QObject* o : w->parentWidget()->children()) {
    auto* l = qobject_cast<QLabel*>(o);
    if (!l || l->text().isEmpty() || (l->buddy() && l->buddy() != w)) continue;
    const QRect g = l->geometry();
    const bool same_line = g.top() <= r.bottom() && g.bottom() >= r.top();
    if (same_line && g.left() < r.left() && r.left() - g.left() < left_gap) {
      left_gap = r.left() - g.left();
      left = l;
    } else if (g.bottom() <= r.top() + 4 && g.left() < r.right() && g.right() > r.left() &&
               r.top() - g.bottom() < above_gap) {
      above_gap = r.top() - g.bottom();
      above = l;
    }
  }
  return left ? left : above;
}

// The caption of the group box that frames w: its parent, or a sibling drawn around it.
QString FrameCaption(QWidget* w) {
  if (auto* box = qobject_cast<QGroupBox*>(w->parentWidget())) return box->title();
  for (QObject* o : w->parentWidget()->children()) {
    auto* box = qobject_cast<QGroupBox*>(o);
    if (box && box->geometry().contains(w->geometry())) return box->title();
  }
  return {};
}

QString AccessibleNameOf(QWidget* w) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
  return a ? a->text(QAccessible::Name) : QString();
}

// The label a control was named by; its name follows the label's text.
constexpr const char* kNamingLabel = "veltoNamingLabel";

void NameBy(QWidget* w, QLabel* label) {
  w->setAccessibleName(SpokenName(label->text()));
  w->setProperty(kNamingLabel, QVariant::fromValue<QObject*>(label));
}

QLabel* NamingLabel(QWidget* w) {
  return qobject_cast<QLabel*>(w->property(kNamingLabel).value<QObject*>());
}

}  // namespace

// Names every edit, memo, combo box and list under root that has no name by the
// label beside it, the group box around it, or (a memo) its first line; then each
// pair of up-down arrows after the edit they step. Runs when a form is shown.
void NameByLabels(QWidget* root) {
  const QList<QWidget*> all = root->findChildren<QWidget*>();
  // Names given by labels follow what the labels show now (a prompt written before
  // each showing); a label tied to its control (its focus control) names it.
  for (QWidget* w : all) {
    if (QLabel* naming = NamingLabel(w)) NameBy(w, naming);
    auto* label = qobject_cast<QLabel*>(w);
    if (label && label->buddy() && TakesALabel(label->buddy()) &&
        label->buddy()->accessibleName().isEmpty()) {
      NameBy(label->buddy(), label);
    }
  }
  // Lines first, so that a label above a control is taken only when no control on
  // its own line claims it.
  for (int pass = 0; pass < 2; ++pass) {
    for (QWidget* w : all) {
      if (!TakesALabel(w) || !w->accessibleName().isEmpty() || !AccessibleNameOf(w).isEmpty()) {
        continue;
      }
      if (!w->parentWidget()) continue;
      if (auto* combo = qobject_cast<QComboBox*>(w->parentWidget())) {
        w->setAccessibleName(AccessibleNameOf(combo));  // the edit of a combo box
        continue;
      }
      QLabel* label = LabelBeside(w);
      if (pass == 0 && label && label->geometry().bottom() < w->geometry().top()) continue;
      if (label) {
        // The label is the control's: assistive tools follow the relation, and a
        // label without a mnemonic marker takes no keystroke by it.
        NameBy(w, label);
        if (!label->text().contains('&')) label->setBuddy(w);
      } else if (pass == 0) {
        continue;
      } else if (const QString frame = FrameCaption(w); !frame.isEmpty()) {
        w->setAccessibleName(SpokenName(frame));
      } else if (auto* memo = qobject_cast<QTextEdit*>(w)) {
        w->setAccessibleName(memo->toPlainText().section('\n', 0, 0));
      }
    }
  }
  // A drop-down list is the combo box's own: it goes by the same name.
  for (QWidget* w : all) {
    auto* combo = qobject_cast<QComboBox*>(w);
    if (combo && combo->view() && combo->view()->accessibleName().isEmpty()) {
      combo->view()->setAccessibleName(AccessibleNameOf(combo));
    }
  }
  for (QWidget* w : all) {
    auto* edit = qobject_cast<QWidget*>(w->property("veltoAssociate").value<QObject*>());
    if (!edit) continue;
    QString what = AccessibleNameOf(edit).trimmed();
    while (what.endsWith(':')) what.chop(1);
    if (!what.isEmpty()) what += ' ';
    if (auto* up = w->findChild<QToolButton*>("veltoUp")) up->setAccessibleName(what + "up");
    if (auto* down = w->findChild<QToolButton*>("veltoDown")) {
      down->setAccessibleName(what + "down");
    }
  }
}
