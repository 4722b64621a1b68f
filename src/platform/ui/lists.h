#pragma once
// List boxes and combo boxes.
#include <string>
#include <vector>

#include "platform/ui/control.h"

class QComboBox;
class QListWidget;

enum TComboStyle { csDropDown, csDropDownList };

class TComboBox : public ControlOf<QComboBox> {
 public:
  TComboBox(TControl* parent, const std::string& name, int left, int top, int width, int height,
            TComboStyle style = csDropDown, TTabOrder tab_order = {});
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
  // Just before the list drops down, unless the press that opens it is the one that
  // moved the focus in (OnEnter ran for it).
  TNotifyEvent OnDropDown;

 private:
  bool entering_press_ = false;
};

class TListBox : public ControlOf<QListWidget> {
 public:
  TListBox(TControl* parent, const std::string& name, int left, int top, int width, int height,
           TTabOrder tab_order = {});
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
