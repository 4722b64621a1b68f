/*
 * Sends every press, from the mouse, the keyboard or code, through Click(). The kind is looked up
 * once, at construction, for a modal result and an icon, and is kept because Click() treats the
 * close kind differently. The default and cancel roles are stored on the owner form, whose key
 * handling presses the button.
 */
#include "platform/ui/buttons.h"

#include <QPushButton>
#include <QStyle>

#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/qt_support.h"

namespace {
struct KindInfo {
  int result;
  QStyle::StandardPixmap icon;
};
KindInfo InfoOf(TBitBtnKind kind) {
  switch (kind) {
    case bkOK:
      return {mrOk, QStyle::SP_DialogOkButton};
    case bkCancel:
      return {mrCancel, QStyle::SP_DialogCancelButton};
    case bkYes:
      return {mrYes, QStyle::SP_DialogYesButton};
    case bkNo:
      return {mrNo, QStyle::SP_DialogNoButton};
    case bkClose:
      return {mrNone, QStyle::SP_DialogCloseButton};
    case bkAbort:
      return {mrAbort, QStyle::SP_DialogDiscardButton};
    case bkRetry:
      return {mrRetry, QStyle::SP_BrowserReload};
    case bkHelp:
      return {mrNone, QStyle::SP_DialogHelpButton};
    default:
      // SP_CustomBase marks "no icon": the constructor tests for it, so a bkCustom button shows
      // its caption alone.
      return {mrNone, QStyle::SP_CustomBase};
  }
}
}  // namespace

TBitBtn::TBitBtn(TControl* parent, const std::string& name, int left, int top, int width,
                 int height, const std::string& caption, TBitBtnKind kind, TTabOrder tab_order)
    : ControlOf(parent, name, new QPushButton(QStr(caption), ParentWidget(parent)), tab_order),
      kind_(kind) {
  auto* b = widget_;
  const KindInfo info = InfoOf(kind);
  modal_result_ = info.result;
  if (info.icon != QStyle::SP_CustomBase) b->setIcon(b->style()->standardIcon(info.icon));
  b->setAutoDefault(false);
  QObject::connect(b, &QPushButton::clicked, [this] { Application->Guard([this] { Click(); }); });
  Place(left, top, width, height);
  SetAccessibleName(caption);
}

std::string TBitBtn::Caption() const { return StdStr(widget_->text()); }
void TBitBtn::SetCaption(const std::string& caption) {
  widget_->setText(QStr(caption));
  SetAccessibleName(caption);
}
void TBitBtn::SetDefault(bool is_default) {
  if (TForm* f = OwnerForm()) f->DefaultButton = is_default ? this : nullptr;
  widget_->setDefault(is_default);
}
void TBitBtn::SetCancel(bool is_cancel) {
  if (TForm* f = OwnerForm()) f->CancelButton = is_cancel ? this : nullptr;
}

void TBitBtn::Click() {
  TForm* form = OwnerForm();
  // A handler replaces the closing: with OnClick set, a close button leaves the form open unless
  // the handler closes it.
  if (kind_ == bkClose && !OnClick) {
    if (form) form->Close();
    return;
  }
  // The form takes the button's modal result before the handler runs.
  if (form && modal_result_ != mrNone) form->SetModalResult(modal_result_);
  // SetModalResult only asks the modal loop to quit, so the handler still runs before ShowModal
  // returns; setting the form's result back to mrNone here keeps the dialog open.
  if (OnClick) OnClick();
}
