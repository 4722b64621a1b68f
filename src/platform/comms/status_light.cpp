#include "platform/comms/status_light.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QWidget>

#include "platform/ui/qt_support.h"

// The lamp holds its own state: lit or not, and the colour and the spoken word of each.
class LightWidget : public QWidget {
 public:
  explicit LightWidget(QWidget* parent) : QWidget(parent) {}
  bool lit = false;
  TColor lit_color = clLime;
  TColor not_lit_color = clGray;
  QString lit_text = "on";
  QString not_lit_text = "off";
  QString StateText() const { return lit ? lit_text : not_lit_text; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(QColor(Qt::black));
    p.setBrush(ToQColor(lit ? lit_color : not_lit_color));
    // A one-pixel outline covers one pixel more than the rectangle's size each way, so a 10 by 10
    // widget draws 9 by 9 to keep its right and bottom edges.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

namespace {

// Assistive tools read a lamp as an indicator: its name, and its state as its value.
class LightAccessible : public QAccessibleWidget {
 public:
  explicit LightAccessible(LightWidget* light)
      : QAccessibleWidget(light, QAccessible::Indicator), light_(light) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value || t == QAccessible::Description) return light_->StateText();
    return QAccessibleWidget::text(t);
  }

 private:
  LightWidget* light_;
};

QAccessibleInterface* LightFactory(const QString&, QObject* object) {
  auto* light = dynamic_cast<LightWidget*>(object);
  return light ? new LightAccessible(light) : nullptr;
}

void StateSaid(LightWidget* w) {
  QAccessibleEvent event(w, QAccessible::DescriptionChanged);
  QAccessible::updateAccessibility(&event);
}

}  // namespace

TApdStatusLight::TApdStatusLight(TControl* parent, const std::string& name, int left, int top,
                                 int width, int height)
    : ControlOf(parent, name, new LightWidget(ParentWidget(parent))) {
  static const bool factory_installed = [] {
    QAccessible::installFactory(LightFactory);
    return true;
  }();
  (void)factory_installed;
  Place(left, top, width, height);
}

bool TApdStatusLight::Lit() const { return widget_->lit; }

void TApdStatusLight::SetLit(bool lit) {
  LightWidget* w = widget_;
  if (w->lit == lit) return;
  w->lit = lit;
  w->update();
  StateSaid(w);
}

void TApdStatusLight::SetLitColor(TColor color) {
  widget_->lit_color = color;
  widget_->update();
}

void TApdStatusLight::SetNotLitColor(TColor color) {
  widget_->not_lit_color = color;
  widget_->update();
}

void TApdStatusLight::SetStateTexts(const std::string& lit, const std::string& not_lit) {
  widget_->lit_text = QStr(lit);
  widget_->not_lit_text = QStr(not_lit);
}
