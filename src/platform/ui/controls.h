#pragma once
// The class library's controls, each wrapping one Qt widget that alone holds its
// state. Construction takes the layout numbers: parent, left, top, width, height.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/types.h"

class TForm;
class TCanvas;
class TBitBtn;

// Border styles of forms; a control's border takes bsSingle (a frame) or bsNoBorder.
enum TFormBorderStyle { bsSizeable, bsDialog, bsSingle, bsToolWindow, bsNoBorder };
using TBorderStyle = TFormBorderStyle;

// The edges a control can be aligned to.
enum TAlign { alNone, alTop, alBottom, alRight };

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
  void SetBounds(int left, int top, int width, int height);
  bool Visible() const;
  void SetVisible(bool visible);
  bool Enabled() const;
  void SetEnabled(bool enabled);
  void SetFocus();
  bool Focused() const;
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
  TAlign Align() const { return align_; }
  void SetHint(const std::string& hint, bool show = true);
  std::string Hint() const;
  void SetTabOrder(int order);
  int TabOrder() const { return tab_order_; }
  TControl* Parent() const { return parent_; }
  // What assistive tools announce for a control that shows no text of its own (the
  // mnemonic marker is dropped). Captioned controls are named by their caption, and
  // edits, memos and lists by the label beside them when their form is shown.
  void SetAccessibleName(const std::string& text);

  // The native widget (a QWidget*), for the platform's own code only, and the
  // widget that holds this control's children.
  void* Native() const { return native_; }
  virtual void* ClientNative() const { return native_; }
  // The form this control sits on (itself for a form).
  TForm* OwnerForm();

 protected:
  TControl(TControl* parent, const std::string& name, void* native);
  void Place(int left, int top, int width, int height);

  TControl* parent_ = nullptr;
  std::string name_;
  void* native_ = nullptr;
  int tab_order_ = -1;
  TColor color_ = clDefault;
  TAlign align_ = alNone;

 private:
  void Realign();
};

class TLabel : public TControl {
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

class TEdit : public TControl {
 public:
  TEdit(TControl* parent, const std::string& name, int left, int top, int width, int height,
        const std::string& text = "");
  std::string Text() const;
  void SetText(const std::string& text);
  bool ReadOnly() const;
  void SetReadOnly(bool read_only);
  // '\0' shows the text; any other character masks every character with '*'.
  void SetPasswordChar(char c);
  char PasswordChar() const { return password_char_; }
  void SetMaxLength(int length);
  TNotifyEvent OnClick;
  TNotifyEvent OnChange;

 private:
  char password_char_ = 0;
};

class TUpDown : public TControl {
 public:
  TUpDown(TControl* parent, const std::string& name, int left, int top, int width, int height);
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

class TCheckBox : public TControl {
 public:
  TCheckBox(TControl* parent, const std::string& name, int left, int top, int width, int height,
            const std::string& caption);
  bool Checked() const;
  // An unchanged state does nothing; a change updates the box, then runs OnClick.
  void SetChecked(bool checked);
  std::string Caption() const;
  void Click();  // as the operator's click: toggles and runs OnClick once
  TNotifyEvent OnClick;

 private:
  bool setting_ = false;
};

class TRadioGroup : public TControl {
 public:
  TRadioGroup(TControl* parent, const std::string& name, int left, int top, int width, int height,
              const std::string& caption, const std::vector<std::string>& items, int columns = 1);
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
  std::vector<void*> buttons_;
  int index_ = -1;
  bool showing_ = false;
};

enum TComboStyle { csDropDown, csDropDownList };

class TComboBox : public TControl {
 public:
  TComboBox(TControl* parent, const std::string& name, int left, int top, int width, int height,
            TComboStyle style = csDropDown);
  std::string Text() const;
  void SetText(const std::string& text);
  void Clear();  // empties the list, keeps the edit text
  void Add(const std::string& item);
  int Count() const;
  std::string Item(int index) const;
  int ItemIndex() const;
  void SetItemIndex(int index);
  void Choose(int index);  // as the operator's choice of a list entry: runs OnClick
  void Enter();            // as the control receiving the focus: runs OnEnter
  TNotifyEvent OnEnter;
  TNotifyEvent OnClick;
};

class TListBox : public TControl {
 public:
  TListBox(TControl* parent, const std::string& name, int left, int top, int width, int height);
  void Insert(int index, const std::string& line);
  void Add(const std::string& line);
  void Clear();
  int Count() const;
  std::string Line(int index) const;
  std::vector<std::string> Lines() const;
  // bsSingle (the default) draws the frame, bsNoBorder none.
  void SetBorderStyle(TBorderStyle style);
  TBorderStyle BorderStyle() const;
  // Every item this many pixels high; 0 (the default) = as the font needs.
  void SetItemHeight(int height);
  int ItemHeight() const;
};

class TMemo : public TControl {
 public:
  TMemo(TControl* parent, const std::string& name, int left, int top, int width, int height);
  void SetLines(const std::vector<std::string>& lines);
  std::vector<std::string> Lines() const;
  void SetReadOnly(bool read_only);
  void SetAlignment(TAlignment alignment);
};

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// The fixed rows (at the top) and fixed columns (at the left) stay in place while
// the other cells scroll; they take no selection.
class TStringGrid : public TControl {
 public:
  TStringGrid(TControl* parent, const std::string& name, int left, int top, int width, int height,
              int col_count, int row_count, int fixed_cols = 1, int fixed_rows = 1);
  int ColCount() const { return cols_; }
  int RowCount() const { return rows_; }
  void SetColCount(int count);
  void SetRowCount(int count);
  std::string Cells(int col, int row) const;
  // Setting a cell to the text it holds changes nothing on screen.
  void SetCell(int col, int row, const std::string& text);
  void SetDefaultColWidth(int width);
  void SetColWidth(int col, int width);
  int ColWidth(int col) const;
  void SetDefaultRowHeight(int height);
  // Which scroll bars the grid shows when its cells do not fit (both by default).
  void SetScrollBars(TScrollStyle style);
  int Col() const;
  int Row() const;
  // As the operator's click on a cell: selects it and runs OnClick; on a fixed cell
  // it selects nothing and runs only OnFixedCellClick.
  void Select(int col, int row);
  TNotifyEvent OnClick;
  std::function<void(int col, int row)> OnFixedCellClick;

 private:
  void Rebuild();
  int cols_, rows_, fixed_cols_, fixed_rows_;
  int default_col_width_ = 64, default_row_height_ = 24;
};

enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkHelp };

// Push buttons; the OK/Cancel/Yes/No kinds carry their modal result and picture,
// the close kind closes its form. A button with a modal result sets it on its form
// before OnClick runs.
class TBitBtn : public TControl {
 public:
  TBitBtn(TControl* parent, const std::string& name, int left, int top, int width, int height,
          const std::string& caption, TBitBtnKind kind = bkCustom);
  std::string Caption() const;
  void SetCaption(const std::string& caption);
  TBitBtnKind Kind() const { return kind_; }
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
          const std::string& caption)
      : TBitBtn(parent, name, left, top, width, height, caption, bkCustom) {}
};

class TProgressBar : public TControl {
 public:
  TProgressBar(TControl* parent, const std::string& name, int left, int top, int width,
               int height);
  void SetRange(int min, int max);
  int Min() const;
  int Max() const;
  int Position() const;
  void SetPosition(int position);
};

class TPanel : public TControl {
 public:
  TPanel(TControl* parent, const std::string& name, int left, int top, int width, int height,
         const std::string& caption = "");
  std::string Caption() const;
  void SetCaption(const std::string& caption);
  // Width in pixels of the raised bevel drawn inside the panel's edge (1 by default).
  void SetBevelWidth(int width);
  int BevelWidth() const;
};

class TGroupBox : public TControl {
 public:
  TGroupBox(TControl* parent, const std::string& name, int left, int top, int width, int height,
            const std::string& caption);
  std::string Caption() const;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine };

class TBevel : public TControl {
 public:
  TBevel(TControl* parent, const std::string& name, int left, int top, int width, int height,
         TBevelShape shape = bsBox);
};

// A drawing surface: an image's picture, or the printer's page.
class TCanvas {
 public:
  virtual ~TCanvas() = default;
  virtual void SetFont(const TFont& font) = 0;
  virtual void SetBrushColor(TColor color) = 0;
  virtual void SetPenColor(TColor color) = 0;
  virtual void FillRect(int left, int top, int right, int bottom) = 0;
  virtual void Rectangle(int left, int top, int right, int bottom) = 0;
  virtual void Ellipse(int left, int top, int right, int bottom) = 0;
  virtual void TextOut(int x, int y, const std::string& text) = 0;
  virtual int TextHeight(const std::string& text) = 0;
  virtual int TextWidth(const std::string& text) = 0;
};

class TImage : public TControl {
 public:
  TImage(TControl* parent, const std::string& name, int left, int top, int width, int height);
  ~TImage() override;
  void SetStretch(bool stretch);
  // A fresh picture of the given size; draw into it, then Update().
  TCanvas& NewPicture(int width, int height);
  void Update();
  int PictureWidth() const;
  int PictureHeight() const;

 private:
  struct Picture;
  std::unique_ptr<Picture> picture_;
  bool stretch_ = false;
};

class TMenuItem {
 public:
  explicit TMenuItem(const std::string& caption);  // "-" makes a separator
  ~TMenuItem();
  TMenuItem& Add(const std::string& name, const std::string& caption);
  const std::string& Caption() const { return caption_; }
  const std::string& Name() const { return name_; }
  const std::vector<std::unique_ptr<TMenuItem>>& Items() const { return items_; }
  TMenuItem* Find(const std::string& name);
  void Click();  // as the operator's choice
  TNotifyEvent OnClick;

  void* native_ = nullptr;  // QAction* or QMenu*, for the platform's own code

 private:
  friend class TMainMenu;
  std::string name_;
  std::string caption_;
  std::vector<std::unique_ptr<TMenuItem>> items_;
};

class TMainMenu {
 public:
  explicit TMainMenu(TForm* form, const std::string& name);
  ~TMainMenu();
  TMenuItem& Add(const std::string& name, const std::string& caption);
  TMenuItem* Find(const std::string& name);
  const std::vector<std::unique_ptr<TMenuItem>>& Items() const { return items_; }
  // Builds the native menu bar from the items; call once after adding them.
  void Realize();

 private:
  TForm* form_;
  std::string name_;
  std::vector<std::unique_ptr<TMenuItem>> items_;
};
