/*
 * Declares the edit and the memo, whose text lives in the Qt widget alone, so that reading it
 * gives what the operator sees or has typed. Handlers are public fields, set after construction.
 */
#pragma once
// Edits (one line) and memos (several lines).
#include <string>
#include <vector>

#include "platform/ui/control.h"

// Defined only in edits.cpp, so code that uses widget_ as a line edit belongs there.
class ClickableLineEdit;
class QTextEdit;

class TEdit : public ControlOf<ClickableLineEdit> {
 public:
  TEdit(TControl* parent, const std::string& name, int left, int top, int width, int height,
        const std::string& text = "", TTabOrder tab_order = {});
  std::string Text() const;
  void SetText(const std::string& text);
  bool ReadOnly() const;
  void SetReadOnly(bool read_only);
  // '\0' shows the text; any other character masks every character with '*'.
  void SetPasswordChar(char c);
  char PasswordChar() const { return password_char_; }
  void SetMaxLength(int length);
  TNotifyEvent OnClick;
  // Runs for changes made by SetText too, but not when the text stays equal.
  TNotifyEvent OnChange;

 private:
  // Zero means the text is shown unmasked.
  char password_char_ = 0;
};

class TMemo : public ControlOf<QTextEdit> {
 public:
  TMemo(TControl* parent, const std::string& name, int left, int top, int width, int height,
        TTabOrder tab_order = {});
  void SetLines(const std::vector<std::string>& lines);
  std::vector<std::string> Lines() const;
  void SetReadOnly(bool read_only);
  void SetAlignment(TAlignment alignment);
};
