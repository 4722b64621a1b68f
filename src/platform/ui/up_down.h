#pragma once
// The pair of arrow buttons that steps the number in an edit.
#include "platform/ui/control.h"

class QWidget;
class TEdit;

class TUpDown : public ControlOf<QWidget> {
 public:
  TUpDown(TControl* parent, const std::string& name, int left, int top, int width, int height,
          TTabOrder tab_order = {});
  // Attaches to an edit: the buttons step the number shown in the edit.
  void SetAssociate(TEdit* edit);
  void SetRange(int min, int max);
  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const;
  void SetPosition(int position);
  void Click(bool up);  // as the operator's press of the up or down button
  // Runs after a press has stepped the number (also at a limit, where it stays).
  TNotifyEvent OnClick;

 private:
  TEdit* associate_ = nullptr;
  int min_ = 0, max_ = 100, position_ = 0;
};
