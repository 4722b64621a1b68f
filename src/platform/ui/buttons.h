#pragma once
// Push buttons: bit buttons with a kind, and plain buttons.
#include <string>

#include "platform/ui/control.h"

class QPushButton;

enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkHelp };

// Push buttons; the OK/Cancel/Yes/No kinds carry their modal result and picture,
// the close kind closes its form. A button with a modal result sets it on its form
// before OnClick runs.
class TBitBtn : public ControlOf<QPushButton> {
 public:
  TBitBtn(TControl* parent, const std::string& name, int left, int top, int width, int height,
          const std::string& caption, TBitBtnKind kind = bkCustom, TTabOrder tab_order = {});
  std::string Caption() const;
  void SetCaption(const std::string& caption);
  int ModalResult() const { return modal_result_; }
  void SetModalResult(int result) { modal_result_ = result; }
  void SetDefault(bool is_default);  // Enter presses it
  void SetCancel(bool is_cancel);    // Escape presses it
  void Click();                      // as the operator's press
  TNotifyEvent OnClick;

 private:
  TBitBtnKind kind_;
  int modal_result_ = mrNone;
};

class TButton : public TBitBtn {
 public:
  TButton(TControl* parent, const std::string& name, int left, int top, int width, int height,
          const std::string& caption, TTabOrder tab_order = {})
      : TBitBtn(parent, name, left, top, width, height, caption, bkCustom, tab_order) {}
};
