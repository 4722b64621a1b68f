/*
 * Keeps a menu as a tree of plain items and turns it into native Qt menus in one pass. Items are
 * added first; Realize then walks the tree, builds the bar with its submenus and actions, and
 * hands it to the form. A triggered action leads back to Click on its item. The actions hold plain
 * pointers to the items, so the tree must live as long as they can fire.
 */
#include "platform/ui/menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/qt_support.h"

TMenuItem::TMenuItem(const std::string& caption) : caption_(caption) {}
TMenuItem::~TMenuItem() = default;

TMenuItem& TMenuItem::Add(const std::string& name, const std::string& caption) {
  // Each item is its own heap object, so the returned reference stays valid when the vector grows.
  items_.push_back(std::make_unique<TMenuItem>(caption));
  items_.back()->name_ = name;
  return *items_.back();
}

// Searches depth first, itself before its children, so the first match wins when names repeat.
TMenuItem* TMenuItem::Find(const std::string& name) {
  if (name_ == name) return this;
  for (auto& item : items_) {
    if (TMenuItem* found = item->Find(name)) return found;
  }
  return nullptr;
}

void TMenuItem::Click() {
  if (OnClick) OnClick();
}

TMainMenu::TMainMenu(TForm* form, const std::string& name) : form_(form), name_(name) {}
TMainMenu::~TMainMenu() = default;

TMenuItem& TMainMenu::Add(const std::string& name, const std::string& caption) {
  items_.push_back(std::make_unique<TMenuItem>(caption));
  items_.back()->name_ = name;
  return *items_.back();
}

TMenuItem* TMainMenu::Find(const std::string& name) {
  for (auto& item : items_) {
    if (TMenuItem* found = item->Find(name)) return found;
  }
  return nullptr;
}

namespace {
void AddItems(QMenu* menu, TMenuItem& parent) {
  for (auto& child : parent.Items()) {
    TMenuItem* item = child.get();
    if (item->Caption() == "-") {
      // A separator gets no stored action: its native_ stays null.
      menu->addSeparator();
    } else if (!item->Items().empty()) {
      QMenu* sub = menu->addMenu(QStr(item->Caption()));
      sub->setAccessibleName(StripMnemonic(QStr(item->Caption())));
      item->native_ = sub->menuAction();
      AddItems(sub, *item);
    } else {
      QAction* action = menu->addAction(QStr(item->Caption()));
      item->native_ = action;
      // OnClick is read when the action fires, so a handler set after Realize still runs.
      QObject::connect(action, &QAction::triggered,
                       [item] { Application->Guard([item] { item->Click(); }); });
    }
  }
}
}  // namespace

void TMainMenu::Realize() {
  auto* bar = new QMenuBar;
  bar->setObjectName(QStr(name_));
  bar->setAccessibleName(QStr(form_->Caption()));  // the window's bar, as its caption says
  for (auto& top : items_) {
    TMenuItem* item = top.get();
    if (item->Items().empty()) {
      QAction* action = bar->addAction(QStr(item->Caption()));
      item->native_ = action;
      QObject::connect(action, &QAction::triggered,
                       [item] { Application->Guard([item] { item->Click(); }); });
    } else {
      QMenu* menu = bar->addMenu(QStr(item->Caption()));
      menu->setAccessibleName(StripMnemonic(QStr(item->Caption())));  // as its bar item
      item->native_ = menu->menuAction();
      AddItems(menu, *item);
    }
  }
  form_->AttachMenuBar(bar);
}
