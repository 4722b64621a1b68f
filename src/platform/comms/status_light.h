#pragma once
// The comms pack's status light: a small lamp that is lit or out.
#include <string>

#include "platform/ui/control.h"

class LightWidget;

class TApdStatusLight : public ControlOf<LightWidget> {
 public:
  TApdStatusLight(TControl* parent, const std::string& name, int left, int top, int width,
                  int height);
  bool Lit() const;
  // An unchanged state repaints nothing.
  void SetLit(bool lit);
  void SetLitColor(TColor color);
  void SetNotLitColor(TColor color);
  // What assistive tools say of the lamp's state, beside its name ("sending", "off").
  void SetStateTexts(const std::string& lit, const std::string& not_lit);
};
