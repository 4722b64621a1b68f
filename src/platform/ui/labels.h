#pragma once
// Labels: a caption on a form.
#include <string>

#include "platform/ui/control.h"

class QLabel;

class TLabel : public ControlOf<QLabel> {
 public:
  // width/height 0 = auto size to the caption.
  TLabel(TControl* parent, const std::string& name, int left, int top, int width, int height,
         const std::string& caption);
  std::string Caption() const;
  void SetCaption(const std::string& caption);
  void SetAlignment(TAlignment alignment);
  // Makes the label's accelerator ("&Time") move the focus to this control.
  void SetFocusControl(TControl* control);
};
