#pragma once
// Panels, group boxes and bevels: the frames that other controls sit on or in.
#include <string>

#include "platform/ui/control.h"

class QFrame;
class QGroupBox;

class TPanel : public ControlOf<QFrame> {
 public:
  TPanel(TControl* parent, const std::string& name, int left, int top, int width, int height,
         const std::string& caption = "", TTabOrder tab_order = {});
  std::string Caption() const;
  void SetCaption(const std::string& caption);
  // Width in pixels of the raised bevel drawn inside the panel's edge (1 by default).
  void SetBevelWidth(int width);
  int BevelWidth() const;
};

class TGroupBox : public ControlOf<QGroupBox> {
 public:
  TGroupBox(TControl* parent, const std::string& name, int left, int top, int width, int height,
            const std::string& caption, TTabOrder tab_order = {});
  std::string Caption() const;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine };

class TBevel : public ControlOf<QFrame> {
 public:
  TBevel(TControl* parent, const std::string& name, int left, int top, int width, int height,
         TBevelShape shape = bsBox);
};
