#pragma once
// Main menus and their items.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/types.h"

class QAction;
class TForm;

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

  // The item's action (a submenu's menu action), for the platform's own code.
  QAction* native_ = nullptr;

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
