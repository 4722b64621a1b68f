#pragma once
// The base of the class library's controls. Each control wraps one Qt widget that
// alone holds its state; the Qt classes are only declared here, so that the
// system's code, which includes this header, never sees Qt.
#include <string>

#include "platform/ui/types.h"

class QWidget;
class TForm;

// Border styles of forms; a control's border takes bsSingle (a frame) or bsNoBorder.
enum TFormBorderStyle { bsSizeable, bsDialog, bsSingle, bsToolWindow, bsNoBorder };
using TBorderStyle = TFormBorderStyle;

// The edges a control can be aligned to.
enum TAlign { alNone, alTop, alBottom, alRight };

// A control's place in its parent's tab order, as its layout numbers it. A control
// given none takes the next place after the siblings made before it; equal numbers
// keep the order of making.
struct TTabOrder {
  int value = -1;
};

class TControl {
 public:
  virtual ~TControl();
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  const std::string& Name() const { return name_; }
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  bool Visible() const;
  void SetVisible(bool visible);
  bool Enabled() const;
  void SetEnabled(bool enabled);
  void SetFocus();
  // "MS Sans Serif" is drawn narrower than the font that stands in for it, so that
  // texts keep the widths the layouts were drawn for. On a form that is not scaled
  // (TForm::SetScaled) the size is fixed in pixels as at 96 dpi.
  void SetFont(const TFont& font);
  TFont Font() const;
  // The colour of the control's own face: the field of an edit, list or grid, the
  // face of a button, the background of anything else. Controls on it keep their
  // own colours; the transparent ones (labels, boxes) show it through.
  void SetColor(TColor color);
  TColor Color() const;
  // An aligned control keeps to that edge of its parent's client area whenever the
  // area is resized, spanning its full width (top, bottom) or height (right) and
  // keeping its own other size.
  void SetAlign(TAlign align);
  void SetHint(const std::string& hint, bool show = true);
  std::string Hint() const;
  // What assistive tools announce for a control that shows no text of its own (the
  // mnemonic marker is dropped). Captioned controls are named by their caption, and
  // edits, memos and lists by the label beside them when their form is shown.
  void SetAccessibleName(const std::string& text);
  // What assistive tools add to the name: what a control's text stands for, where the
  // text alone does not say it (a bare count).
  void SetAccessibleDescription(const std::string& text);

  // The native widget, for the platform's own code only, and the widget that holds
  // this control's children.
  QWidget* Native() const { return native_; }
  virtual QWidget* ClientNative() const { return native_; }
  // The form this control sits on (itself for a form).
  TForm* OwnerForm();

 protected:
  TControl(TControl* parent, const std::string& name, QWidget* native, TTabOrder tab_order = {});
  void Place(int left, int top, int width, int height);

  TControl* parent_ = nullptr;
  std::string name_;
  QWidget* native_ = nullptr;
  TColor color_ = clDefault;
  TAlign align_ = alNone;

 private:
  void Realign();
};

// A control over a widget of class W, reached through widget_ with its own type.
// The constructor is instantiated where W is complete: in the control's .cpp.
template <typename W>
class ControlOf : public TControl {
 protected:
  ControlOf(TControl* parent, const std::string& name, W* widget, TTabOrder tab_order = {})
      : TControl(parent, name, widget, tab_order), widget_(widget) {}

  W* const widget_;
};
