/*
 * Wraps a line edit and a text edit as TEdit and TMemo. Clicks go from the line edit subclass
 * through its clicked callback to OnClick, and text changes reach OnChange through Qt's signal.
 * The memo keeps its alignment as a widget property, because Qt aligns single paragraphs and
 * SetLines has to apply it again to each new line.
 */
#include "platform/ui/edits.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QString>
#include <QTextEdit>
#include <QVariant>

#include "platform/ui/application.h"
#include "platform/ui/qt_support.h"

// An edit that reports the operator's clicks. A read-only edit takes no typing, so
// Space in it does what a click does: the keyboard's way to what the click opens.
class ClickableLineEdit : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
  std::function<void()> clicked;

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    // Qt handles the press first, so the cursor is already placed when the handler runs.
    QLineEdit::mousePressEvent(e);
    if (clicked) Application->Guard(clicked);
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (isReadOnly() && clicked && e->key() == Qt::Key_Space && e->modifiers() == Qt::NoModifier) {
      e->accept();
      Application->Guard(clicked);
      return;
    }
    QLineEdit::keyPressEvent(e);
  }
};

TEdit::TEdit(TControl* parent, const std::string& name, int left, int top, int width, int height,
             const std::string& text, TTabOrder tab_order)
    : ControlOf(parent, name, new ClickableLineEdit(QStr(text), ParentWidget(parent)), tab_order) {
  auto* e = widget_;
  // OnClick is looked up at each click, so it can be assigned or replaced after construction.
  e->clicked = [this] {
    if (OnClick) OnClick();
  };
  // textChanged reports changes from code as well as typing, so SetText leads here too; the
  // initial text does not, being set before the connection.
  QObject::connect(e, &QLineEdit::textChanged, [this] { Application->Guard(OnChange); });
  Place(left, top, width, height);
}

std::string TEdit::Text() const { return StdStr(widget_->text()); }
void TEdit::SetText(const std::string& text) {
  auto* e = widget_;
  // Setting an equal text would still move the cursor to the end and drop the selection and undo
  // history.
  if (e->text() != QStr(text)) e->setText(QStr(text));
}
bool TEdit::ReadOnly() const { return widget_->isReadOnly(); }
void TEdit::SetReadOnly(bool read_only) { widget_->setReadOnly(read_only); }
void TEdit::SetPasswordChar(char c) {
  password_char_ = c;
  auto* e = widget_;
  // The null character restores plain text. The style sheet takes the mask as a character code, so
  // '*' is written as 42.
  e->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal);
  // Show the control's own mask character, not the style's bullet.
  e->setStyleSheet(c ? QString("lineedit-password-character: %1").arg(static_cast<int>(c))
                     : QString());
}
// Zero or less restores 32767, the line edit's own default limit.
void TEdit::SetMaxLength(int length) { widget_->setMaxLength(length > 0 ? length : 32767); }

TMemo::TMemo(TControl* parent, const std::string& name, int left, int top, int width, int height,
             TTabOrder tab_order)
    : ControlOf(parent, name, new QTextEdit(ParentWidget(parent)), tab_order) {
  widget_->setAcceptRichText(false);
  widget_->setTabChangesFocus(true);  // Tab leaves the memo, as it leaves every control
  Place(left, top, width, height);
}
void TMemo::SetLines(const std::vector<std::string>& lines) {
  auto* m = widget_;
  const Qt::Alignment a = m->property("veltoAlign").isValid()
                              ? Qt::Alignment(m->property("veltoAlign").toInt())
                              : Qt::AlignLeft;
  m->clear();
  for (const auto& line : lines) {
    m->append(QStr(line));
    // setAlignment affects the paragraph at the cursor, so it is repeated for each line.
    m->setAlignment(a);
  }
}
std::vector<std::string> TMemo::Lines() const {
  std::vector<std::string> out;
  // An empty memo gives one empty line, not an empty list, since splitting an empty text yields
  // one part.
  for (const QString& l : widget_->toPlainText().split('\n')) out.push_back(StdStr(l));
  return out;
}
void TMemo::SetReadOnly(bool read_only) { widget_->setReadOnly(read_only); }
void TMemo::SetAlignment(TAlignment alignment) {
  const Qt::Alignment a = alignment == taCenter         ? Qt::AlignHCenter
                          : alignment == taRightJustify ? Qt::AlignRight
                                                        : Qt::AlignLeft;
  widget_->setProperty("veltoAlign", static_cast<int>(a));
  // Writes the present text back so that existing lines take the new alignment.
  SetLines(Lines());
}
