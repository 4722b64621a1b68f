#include "platform/comms/status_light.h"

#include <QPainter>
#include <QWidget>

#include "platform/ui/qt_support.h"

namespace {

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

LightWidget* Light(void* native) { return As<LightWidget>(native); }

}  // namespace

TApdStatusLight::TApdStatusLight(TControl* parent, const std::string& name, int left, int top,
                                 int width, int height)
    : TControl(parent, name,
               new LightWidget(parent ? static_cast<QWidget*>(parent->ClientNative()) : nullptr)) {
  Place(left, top, width, height);
}

bool TApdStatusLight::Lit() const { return Light(native_)->lit; }

void TApdStatusLight::SetLit(bool lit) {
  LightWidget* w = Light(native_);
  if (w->lit == lit) return;
  w->lit = lit;
  w->update();
}

TColor TApdStatusLight::LitColor() const { return Light(native_)->lit_color; }

void TApdStatusLight::SetLitColor(TColor color) {
  Light(native_)->lit_color = color;
  Light(native_)->update();
}

TColor TApdStatusLight::NotLitColor() const { return Light(native_)->not_lit_color; }

void TApdStatusLight::SetNotLitColor(TColor color) {
  Light(native_)->not_lit_color = color;
  Light(native_)->update();
}
