// What assistive tools see of every window an operator reaches, through Qt's
// accessibility interfaces, and what their actions do.
#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "setup/setup_env.h"
#include "startup/main_form.h"
#include "windows/cancel_session_form.h"
#include "windows/change_manager_param.h"
#include "windows/change_param.h"
#include "windows/manager_form.h"
#include "windows/manager_params_form.h"
#include "windows/manager_restart.h"
#include "windows/parameter_form.h"
#include "windows/start_session_form.h"
#include "windows/status_form.h"
#include "windows/velto_direct.h"

namespace {

QWidget* W(TControl& c) { return c.Native(); }
QAccessibleInterface* A(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }
QAccessibleInterface* A(TControl& c) { return A(W(c)); }
QString Name(QAccessibleInterface* a) { return a->text(QAccessible::Name); }

// A grid's first cells stand for all of them: every cell interface made is kept
// until the program ends, and the bed parameter grid has thirteen thousand.
void Walk(QAccessibleInterface* a, const std::function<void(QAccessibleInterface*)>& visit) {
  visit(a);
  const int count =
      a->role() == QAccessible::Table ? std::min(a->childCount(), 300) : a->childCount();
  for (int i = 0; i < count; ++i) {
    if (QAccessibleInterface* child = a->child(i)) Walk(child, visit);
  }
}

// Runs an item's accessibility action (toggle or press, as it offers).
void DoAction(QAccessibleInterface* a) {
  QAccessibleActionInterface* actions = a->actionInterface();
  ASSERT_NE(actions, nullptr);
  ASSERT_FALSE(actions->actionNames().isEmpty());
  actions->doAction(actions->actionNames().front());
}

QAccessibleInterface* FindNamed(TControl& window, const QString& name, QAccessible::Role role) {
  QAccessibleInterface* found = nullptr;
  Walk(A(window), [&](QAccessibleInterface* a) {
    if (!found && a->role() == role && Name(a) == name) found = a;
  });
  return found;
}

class Accessibility : public SetupTest {
 protected:
  static std::vector<TForm*> Windows() {
    return {Form1,
            SetupForm,
            IntercomForm,
            ManagerForm,
            ManagerParamsForm,
            ChangeManagerParam,
            StartSessionForm,
            CancelSessionForm,
            ParameterForm,
            ChangeParam,
            VeltoDirect,
            StatusForm,
            ManagerRestart};
  }
};

TEST_F(Accessibility, EveryWindowShowsItsTextsWithoutMarkersAndNamesEveryControl) {
  const std::set<QAccessible::Role> named_roles = {
      QAccessible::PushButton,  QAccessible::Button,       QAccessible::CheckBox,
      QAccessible::RadioButton, QAccessible::EditableText, QAccessible::StaticText,
      QAccessible::ComboBox,    QAccessible::Graphic};
  // A cell of each grid holds a text, as the engine writes them.
  ManagerForm->StringGrid1.SetCell(0, 0, "Bed");
  ParameterForm->StringGrid1.SetCell(0, 1, "  1");
  VeltoDirect->StringGrid1.SetCell(3, 0, "Prm# 3");
  ManagerParamsForm->StringGrid1.SetCell(0, 0, "P#");
  // The change dialogs' prompts, as their openers write them.
  ChangeParam->Label1.SetCaption("Change Parameter 3 on Bed 2 to:");

  for (TForm* form : Windows()) {
    SCOPED_TRACE(form->Name());
    form->Show();
    QAccessibleInterface* root = A(*form);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->role() == QAccessible::Window || root->role() == QAccessible::Dialog)
        << "role " << root->role();
    EXPECT_EQ(Name(root).toStdString(), form->Caption());

    std::set<QString> designer_names;
    for (QWidget* w : W(*form)->findChildren<QWidget*>()) {
      if (!w->objectName().isEmpty()) designer_names.insert(w->objectName());
    }
    std::set<QObject*> visited;
    Walk(root, [&](QAccessibleInterface* a) {
      visited.insert(a->object());
      const QString name = Name(a);
      const QString what = a->object() ? a->object()->objectName() : QString("cell");
      SCOPED_TRACE(what.toStdString() + " \"" + name.toStdString() + "\"");
      EXPECT_FALSE(name.contains('&')) << "a mnemonic marker";
      if (named_roles.count(a->role())) {
        EXPECT_FALSE(name.trimmed().isEmpty()) << "no name, role " << a->role();
      }
      // A designer name only where a label shows it as its text (before the engine
      // first writes the label).
      if (designer_names.count(name)) {
        auto* label = qobject_cast<QLabel*>(a->object());
        EXPECT_TRUE(label && label->text() == name) << "named by its designer name";
      }
      if (auto* radio = qobject_cast<QRadioButton*>(a->object())) {
        EXPECT_EQ(a->role(), QAccessible::RadioButton);
        (void)radio;
      }
    });
    // The walk reached every button, edit and label of the window (Qt's own inner
    // widgets aside).
    for (QWidget* w : W(*form)->findChildren<QWidget*>()) {
      const bool own = (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_")) ||
                       qobject_cast<QRadioButton*>(w);
      if (own && (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                  qobject_cast<QLabel*>(w) || qobject_cast<QTextEdit*>(w))) {
        EXPECT_TRUE(visited.count(w)) << "not reached: " << w->objectName().toStdString();
      }
    }
    form->Hide();
  }

  // Cells are named by the text they show.
  EXPECT_NE(FindNamed(*ManagerForm, "Bed", QAccessible::Cell), nullptr);
  EXPECT_NE(FindNamed(*ParameterForm, "  1", QAccessible::Cell), nullptr);
  EXPECT_NE(FindNamed(*VeltoDirect, "Prm# 3", QAccessible::Cell), nullptr);
  EXPECT_NE(FindNamed(*ManagerParamsForm, "P#", QAccessible::Cell), nullptr);
}

TEST_F(Accessibility, ControlsAreNamedByTheirLabelsAndTheirMeaning) {
  for (TForm* form : Windows()) form->Show();
  const struct Case {
    const char* what;
    TControl* control;
    std::string name;
  } cases[] = {
      {"a button's caption", &Form1->BitBtn2, "Setup"},
      {"an edit by the label before it", &StartSessionForm->Edit1, "Start Session in Room#  "},
      {"an edit by the label above it", &ChangeManagerParam->Edit1,
       ChangeManagerParam->Label1.Caption()},
      {"an edit by its focus label", &SetupForm->Edit1, "Default Session Delay Time"},
      {"an edit by its group box", &SetupForm->Edit3, "Velto Direct Password"},
      {"an edit by the group box drawn around it", &SetupForm->Edit5, "Selected Modem"},
      {"the password entry", &ParameterForm->Edit1, "Password:"},
      {"the bed number", &VeltoDirect->Edit2, "Change Bed Number:"},
      {"a memo by its first line", &Form1->Memo1, "VELTO 2k"},
      {"the image", &Form1->Image1, "Velto 2k logo"},
      {"the check box without caption", &SetupForm->CheckBox2, "Bed types up to 254"},
  };
  for (const Case& c : cases) {
    if (!c.control) continue;
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Name(A(*c.control)).toStdString(), c.name);
  }
  EXPECT_NE(FindNamed(*SetupForm, "VELTO DIRECT", QAccessible::RadioButton), nullptr);

  // The two arrow pairs say what they change.
  std::set<QString> arrows;
  Walk(A(VeltoDirect->Panel2), [&](QAccessibleInterface* a) {
    if (a->role() == QAccessible::Button || a->role() == QAccessible::PushButton) {
      if (a->object() && a->object()->parent() != W(VeltoDirect->Panel2)) arrows.insert(Name(a));
    }
  });
  EXPECT_EQ(arrows,
            (std::set<QString>{"Change Bed Number up", "Change Bed Number down",
                               "Max Parameter to Retrieve up", "Max Parameter to Retrieve down"}));

  // A panel without a caption shows no empty label.
  Walk(A(VeltoDirect->Panel2), [&](QAccessibleInterface* a) {
    if (a->role() == QAccessible::StaticText) {
      EXPECT_FALSE(Name(a).isEmpty());
    }
  });
  for (TForm* form : Windows()) form->Hide();
}

TEST_F(Accessibility, ActionsChangeTheFieldsAsClicksDo) {
  WriteStore(Config("\"ComNum\"=dword:00000000\n"));
  Dialog().LoadSettings();
  Dialog().RadioGroup2.SetItemIndex(amManager);
  Dialog().Show();

  // Selecting "VELTO DIRECT" unselects the Manager, and OK stores direct access.
  QAccessibleInterface* direct = FindNamed(Dialog(), "VELTO DIRECT", QAccessible::RadioButton);
  QAccessibleInterface* manager =
      FindNamed(Dialog(), QString::fromUtf8("Q-Tor \u00ae Manager"), QAccessible::RadioButton);
  ASSERT_NE(direct, nullptr);
  ASSERT_NE(manager, nullptr);
  DoAction(direct);
  EXPECT_EQ(Dialog().Method, amDirect);
  EXPECT_EQ(Dialog().RadioGroup2.ItemIndex(), 0);
  EXPECT_TRUE(direct->state().checked);
  EXPECT_FALSE(manager->state().checked) << "one item per group";

  // Toggling "AUX Modem" runs its handler: Modem moves to COM1.
  QAccessibleInterface* aux = A(Dialog().CheckBox1);
  ASSERT_EQ(Name(aux).toStdString(), "AUX  Modem");
  DoAction(aux);
  EXPECT_TRUE(Dialog().CheckBox1.Checked());
  EXPECT_EQ(Dialog().NonTapi, 1);
  EXPECT_EQ(Dialog().ComNum, 1);
  DoAction(aux);
  EXPECT_EQ(Dialog().NonTapi, 0);

  QAccessibleInterface* ok = FindNamed(Dialog(), "OK", QAccessible::PushButton);
  ASSERT_NE(ok, nullptr);
  DoAction(ok);  // a press is shown before it clicks
  EXPECT_TRUE(QTest::qWaitFor([] { return Stored("Method") == amDirect; }, 2000));
  EXPECT_EQ(Stored("NonTapi"), 0);
  Dialog().Hide();
}

}  // namespace
