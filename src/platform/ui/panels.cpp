/*
 * Wraps Qt frames and group boxes as the panels, boxes and bevels of a form. Each constructor
 * creates its native widget inside the parent's client widget, then places it. Caption text is
 * kept in the widgets, not in members here: a panel's in a child label, a group box's in its
 * title.
 */
#include "platform/ui/panels.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <algorithm>

#include "platform/ui/qt_support.h"

TPanel::TPanel(TControl* parent, const std::string& name, int left, int top, int width, int height,
               const std::string& caption, TTabOrder tab_order)
    : ControlOf(parent, name, new QFrame(ParentWidget(parent)), tab_order) {
  auto* f = widget_;
  f->setFrameShape(QFrame::Panel);
  f->setFrameShadow(QFrame::Raised);
  Place(left, top, width, height);
  // Comes after Place because a new label copies the frame's current size.
  SetCaption(caption);
}
std::string TPanel::Caption() const {
  auto* label = widget_->findChild<QLabel*>("veltoPanelCaption");
  return label ? StdStr(label->text()) : std::string();
}
// The caption's label exists only while there is a caption, so that assistive tools
// meet no empty label.
void TPanel::SetCaption(const std::string& caption) {
  auto* f = widget_;
  auto* label = f->findChild<QLabel*>("veltoPanelCaption");
  if (caption.empty()) {
    // Deleting null does nothing, so clearing an absent caption is fine; a deleted label also
    // leaves its parent's child list.
    delete label;
  } else {
    if (!label) {
      label = new QLabel(f);
      label->setObjectName("veltoPanelCaption");
      label->setAlignment(Qt::AlignCenter);
      label->setGeometry(0, 0, f->width(), f->height());
      label->setAttribute(Qt::WA_TransparentForMouseEvents);
      label->lower();  // beneath the controls on the panel
      // A child added to a frame already on screen stays hidden until shown.
      label->show();
    }
    label->setText(QStr(caption));
  }
  // For example, "&Total :" is displayed with its colon but spoken as "Total".
  widget_->setAccessibleName(SpokenName(QStr(caption)));
}
// Negative widths become 0, so -3 draws no bevel line.
void TPanel::SetBevelWidth(int width) { widget_->setLineWidth(std::max(width, 0)); }
int TPanel::BevelWidth() const { return widget_->lineWidth(); }

TGroupBox::TGroupBox(TControl* parent, const std::string& name, int left, int top, int width,
                     int height, const std::string& caption, TTabOrder tab_order)
    : ControlOf(parent, name, new QGroupBox(QStr(caption), ParentWidget(parent)), tab_order) {
  Place(left, top, width, height);
  // A box names what it holds: its caption without the blanks and colon around it.
  widget_->setAccessibleName(SpokenName(QStr(caption)));
}
// Returns the title with any '&' and colon still in it, unlike the accessible name.
std::string TGroupBox::Caption() const { return StdStr(widget_->title()); }

TBevel::TBevel(TControl* parent, const std::string& name, int left, int top, int width, int height,
               TBevelShape shape)
    : ControlOf(parent, name, new QFrame(ParentWidget(parent))) {
  auto* f = widget_;
  f->setFrameShape(shape == bsBox || shape == bsFrame ? QFrame::Box : QFrame::HLine);
  f->setFrameShadow(QFrame::Sunken);
  // Mouse events pass through, so a bevel drawn over other controls does not block clicks on them.
  f->setAttribute(Qt::WA_TransparentForMouseEvents);
  Place(left, top, width, height);
}
