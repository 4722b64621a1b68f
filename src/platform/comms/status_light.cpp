#include "platform/comms/status_light.h"

#include <QPainter>
#include <QWidget>

#include "platform/ui/qt_support.h"

// The lamp holds its own state: lit or not, and the colour of each.
class LightWidget : public QWidget {
 public:
  explicit LightWidget(QWidget* parent) : QWidget(parent) {}
  bool lit = false;
  TColor lit_color = clLime;
  TColor not_lit_color = clGray;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(QColor(Qt::black));
    p.setBrush(ToQColor(lit ? lit_color : not_lit_color));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

TApdStatusLight::TApdStatusLight(TControl* parent, const std::string& name, int left, int top,
                                 int width, int height)
    : ControlOf(parent, name, new LightWidget(ParentWidget(parent))) {
  Place(left, top, width, height);
}

bool TApdStatusLight::Lit() const { return widget_->lit; }

void TApdStatusLight::SetLit(bool lit) {
  LightWidget* w = widget_;
  if (w->lit == lit) return;
  w->lit = lit;
  w->update();
}

void TApdStatusLight::SetLitColor(TColor color) {
  widget_->lit_color = color;
  widget_->update();
}

void TApdStatusLight::SetNotLitColor(TColor color) {
  widget_->not_lit_color = color;
  widget_->update();
}
