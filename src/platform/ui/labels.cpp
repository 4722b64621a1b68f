/*
 * Wraps a QLabel as a caption that can size itself to its text and pass its accelerator on to
 * another control.
 */
#include "platform/ui/labels.h"

#include <QLabel>
#include <QVariant>

#include "platform/ui/qt_support.h"

TLabel::TLabel(TControl* parent, const std::string& name, int left, int top, int width, int height,
               const std::string& caption)
    : ControlOf(parent, name, new QLabel(QStr(caption), ParentWidget(parent))) {
  // Markup in a caption is shown literally, not rendered.
  widget_->setTextFormat(Qt::PlainText);
  Place(left, top, width, height);
  // Only the width decides: 0 or less marks the label so that SetCaption fits it again to each new
  // text.
  if (width <= 0) widget_->setProperty("veltoAuto", true);
  SetAccessibleName(caption);
}

std::string TLabel::Caption() const { return StdStr(widget_->text()); }

void TLabel::SetCaption(const std::string& caption) {
  auto* l = widget_;
  const QString text = QStr(caption);
  if (l->text() == text) return;
  l->setText(text);
  // Assistive tools get the caption without its accelerator mark.
  l->setAccessibleName(StripMnemonic(text));
  if (l->property("veltoAuto").toBool()) l->adjustSize();
}

void TLabel::SetAlignment(TAlignment alignment) {
  Qt::Alignment a = Qt::AlignVCenter;
  a |= alignment == taCenter ? Qt::AlignHCenter
                             : (alignment == taRightJustify ? Qt::AlignRight : Qt::AlignLeft);
  widget_->setAlignment(a);
}

void TLabel::SetFocusControl(TControl* control) { widget_->setBuddy(control->Native()); }
