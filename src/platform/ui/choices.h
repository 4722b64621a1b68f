#pragma once
// Check boxes and radio groups: choices that run OnClick once per change, from
// the operator or from code.
#include <string>
#include <vector>

#include "platform/ui/control.h"

class QCheckBox;
class QGroupBox;
class QRadioButton;

class TCheckBox : public ControlOf<QCheckBox> {
 public:
  TCheckBox(TControl* parent, const std::string& name, int left, int top, int width, int height,
            const std::string& caption, TTabOrder tab_order = {});
  bool Checked() const;
  // An unchanged state does nothing; a change updates the box, then runs OnClick.
  void SetChecked(bool checked);
  std::string Caption() const;
  void Click();  // as the operator's click: toggles and runs OnClick once
  TNotifyEvent OnClick;

 private:
  bool setting_ = false;
};

class TRadioGroup : public ControlOf<QGroupBox> {
 public:
  TRadioGroup(TControl* parent, const std::string& name, int left, int top, int width, int height,
              const std::string& caption, const std::vector<std::string>& items, int columns = 1,
              TTabOrder tab_order = {});
  int ItemIndex() const { return index_; }
  // Clamped to -1..count-1; an unchanged index does nothing; a change selects the
  // item and then runs OnClick.
  void SetItemIndex(int index);
  int Count() const { return static_cast<int>(items_.size()); }
  const std::vector<std::string>& Items() const { return items_; }
  std::string Caption() const;
  void Click(int index);  // as the operator's click on an item
  TNotifyEvent OnClick;

 private:
  void ShowIndex();
  std::vector<std::string> items_;
  std::vector<QRadioButton*> buttons_;
  int index_ = -1;
  bool showing_ = false;
};
