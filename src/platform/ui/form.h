#pragma once
#include <string>

#include "platform/ui/controls.h"

class QEventLoop;
class QMenuBar;
class QWidget;

enum TPosition { poDesigned, poScreenCenter, poDefault };
// Border icons, combined as bits.
constexpr unsigned biSystemMenu = 1, biMinimize = 2, biMaximize = 4;

// A window. Created hidden unless told otherwise; lives until the program ends.
class TForm : public TControl {
 public:
  TForm(const std::string& name, const std::string& caption);
  ~TForm() override;

  std::string Caption() const;
  void SetCaption(const std::string& caption);
  // Outer size (with the frame) or client size; both in pixels.
  void SetSize(int width, int height);
  void SetClientSize(int width, int height);
  int ClientWidth() const;
  int ClientHeight() const;
  void SetBorderStyle(TFormBorderStyle style);
  void SetBorderIcons(unsigned icons);
  unsigned BorderIcons() const { return border_icons_; }
  void SetPosition(TPosition position);
  // A form that is not scaled keeps its layout's pixels whatever the screen's font
  // size (logical dpi): its fonts, and those of its controls, are sized in pixels as
  // at 96 dpi (8 point = 11 pixels). Forms are scaled by default: fonts in points.
  void SetScaled(bool scaled);
  bool Scaled() const { return scaled_; }
  void SetTop(int top);
  void SetLeft(int left);

  // A showing puts the focus on the first control in the tab order.
  void Show();
  // Makes a shown form the active window, the focus staying on the control that has
  // it (else the first in its tab order); a hidden form stays hidden.
  void SetFocus();
  // Hiding a visible form runs OnHide, by code and by the close box alike.
  void Hide();
  bool IsVisible() const;
  // Runs a nested event loop (timers keep firing) until ModalResult is set, then
  // hides the form and returns the result. The close box gives mrCancel.
  int ShowModal();
  bool Modal() const { return modal_; }
  int ModalResult() const { return modal_result_; }
  void SetModalResult(int result);
  // As the close box: a modal form gets mrCancel, the main form ends the program,
  // any other form hides.
  void Close();

  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnClose;

  // Enter presses the default button, Escape the cancel button.
  TBitBtn* DefaultButton = nullptr;
  TBitBtn* CancelButton = nullptr;

  // Platform-internal: the close box (a form without the system menu has none, so a
  // close asked by the window manager changes nothing), and the area that holds the
  // controls.
  void HandleCloseBox();
  QWidget* ClientNative() const override { return client_; }
  void AttachMenuBar(QMenuBar* menu_bar);

 private:
  unsigned border_icons_ = biSystemMenu | biMinimize | biMaximize;
  TFormBorderStyle border_style_ = bsSizeable;
  TPosition position_ = poDesigned;
  bool modal_ = false;
  bool hiding_ = false;
  int modal_result_ = mrNone;
  QEventLoop* loop_ = nullptr;
  QWidget* client_ = nullptr;
  bool centred_ = false;
  bool scaled_ = true;
};
