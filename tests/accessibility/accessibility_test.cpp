// What assistive tools see of every window an operator reaches, through Qt's
// accessibility interfaces, and what their actions do: as a screen reader that
// listens from the program's start finds them.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/comms/dialer_dialog.h"
#include "platform/comms/line_devices.h"
#include "platform/comms/phone_selector.h"
#include "platform/comms/phonebook_editor.h"
#include "platform/comms/tapi_status.h"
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

// Qt switches accessibility on when a platform's bridge reports a listening screen
// reader; from then on every control's interface is made as soon as the control
// reports a change, which is while the forms are built. The switch is the platform
// layer's own: its two entry points are declared here, as Qt's own tests reach them.
class QPlatformAccessibility {
 public:
  void setActive(bool active);
};
class QPlatformIntegration {
 public:
  QPlatformAccessibility* accessibility() const;
};
class QGuiApplicationPrivate {
 public:
  static QPlatformIntegration* platform_integration;
};

namespace {

class ScreenReaderListening : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_EQ(Form1, nullptr) << "the windows were built before the screen reader listened";
    QGuiApplicationPrivate::platform_integration->accessibility()->setActive(true);
    ASSERT_TRUE(QAccessible::isActive());
  }
};
[[maybe_unused]] const auto* const kScreenReader =
    ::testing::AddGlobalTestEnvironment(new ScreenReaderListening);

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

// The comms pack's dialogs, built as their components build them when they run.
struct CommsDialogs {
  CommsDialogs() {
    const std::string file = TestTempDir() + "/accessibility-book.ini";
    std::remove(file.c_str());
    book.SetFileName(file);
    book.Add("Office", "12345");
    editor = std::make_unique<TPhonebookEditorForm>(book);
    picker = std::make_unique<TPhoneNumberSelectorForm>(book.Entries(), "");
    devices = std::make_unique<TLineDeviceForm>(
        std::vector<std::pair<std::string, std::string>>{{"Desk modem", "/dev/ttyUSB0"}}, "");
    dialer.Label1.SetCaption("Dialing 12345");
    dialer.Label2.SetCaption("Dialing (try 1 of 10)");
    call.Label1.SetCaption("Calling 12345 on Desk modem");
    call.Label2.SetCaption("Attempt 1 of 3");
    call.Label3.SetCaption("Dialing");
  }
  ~CommsDialogs() { book.Close(); }
  std::vector<TForm*> Forms() {
    return {editor.get(), picker.get(), devices.get(), &dialer, &call};
  }

  TApdPhonebook book;
  std::unique_ptr<TPhonebookEditorForm> editor;
  std::unique_ptr<TPhoneNumberSelectorForm> picker;
  std::unique_ptr<TLineDeviceForm> devices;
  TApdDialerDialog dialer;
  TApdTapiStatus call;
};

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
  // The grids' fixed cells, as the engine writes them.
  static void WriteHeaders() {
    const char* rooms[] = {"Bed", "  Time", "  Status", "Type", "Vers", "Max"};
    for (int c = 0; c < 6; ++c) ManagerForm->StringGrid1.SetCell(c, 0, rooms[c]);
    for (int r = 1; r <= 64; ++r) ManagerForm->StringGrid1.SetCell(0, r, std::to_string(r));
    ManagerParamsForm->StringGrid1.SetCell(0, 0, "P#");
    ManagerParamsForm->StringGrid1.SetCell(1, 0, "Data");
    for (int i = 0; i < 64; ++i)
      ManagerParamsForm->StringGrid1.SetCell(0, i + 1, std::to_string(i));
    ParameterForm->StringGrid1.SetCell(0, 0, "Bed");
    for (int p = 1; p <= 100; ++p) {
      ParameterForm->StringGrid1.SetCell(p, 0, "Param " + std::to_string(p));
    }
    for (int b = 1; b <= 64; ++b) ParameterForm->StringGrid1.SetCell(0, b, std::to_string(b));
    for (int c = 0; c < 64; ++c)
      VeltoDirect->StringGrid1.SetCell(c, 0, "Prm# " + std::to_string(c));
  }
};

TEST_F(Accessibility, EveryWindowShowsItsTextsWithoutMarkersAndNamesEveryControl) {
  // Controls that show no text of their own need a name to be found by.
  const std::set<QAccessible::Role> named_roles = {
      QAccessible::PushButton,  QAccessible::Button,       QAccessible::CheckBox,
      QAccessible::RadioButton, QAccessible::EditableText, QAccessible::StaticText,
      QAccessible::ComboBox,    QAccessible::Graphic,      QAccessible::Table,
      QAccessible::List,        QAccessible::MenuBar,      QAccessible::ProgressBar,
      QAccessible::Indicator,   QAccessible::PopupMenu,    QAccessible::MenuItem};
  WriteHeaders();
  ParameterForm->StringGrid1.SetCell(1, 1, "  7");
  // The change dialogs' prompts, as their openers write them.
  ChangeParam->Label1.SetCaption("Change Parameter 3 on Bed 2 to:");
  CommsDialogs comms;
  std::vector<TForm*> forms = Windows();
  for (TForm* form : comms.Forms()) forms.push_back(form);

  std::set<QAccessible::Role> seen_roles;
  for (TForm* form : forms) {
    SCOPED_TRACE(form->Name());
    form->Show();
    QAccessibleInterface* root = A(*form);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Name(root).toStdString(), form->Caption());

    std::set<QString> designer_names;
    for (QWidget* w : W(*form)->findChildren<QWidget*>()) {
      if (!w->objectName().isEmpty()) designer_names.insert(w->objectName());
    }
    std::set<QObject*> visited;
    std::set<std::tuple<QAccessibleInterface*, QAccessible::Role, QString>> spoken;
    Walk(root, [&](QAccessibleInterface* a) {
      visited.insert(a->object());
      seen_roles.insert(a->role());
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
      // A name a person can say: no blanks or colon left over from a caption (labels
      // read as they show), and no bare number that nothing explains (a cell has its
      // grid's headers).
      const bool in_grid = a->role() == QAccessible::Cell ||
                           a->role() == QAccessible::ColumnHeader ||
                           a->role() == QAccessible::RowHeader;
      if (a->role() != QAccessible::StaticText) {
        EXPECT_EQ(name.toStdString(), name.trimmed().toStdString()) << "blanks around the name";
        EXPECT_FALSE(name.endsWith(':')) << "a colon that leads on";
      }
      bool number = false;
      name.trimmed().toLongLong(&number);
      if (number && !in_grid) {
        EXPECT_FALSE(a->text(QAccessible::Description).isEmpty()) << "a bare number";
      }
      // Two controls of one kind side by side are told apart by what is said of them.
      if (!name.isEmpty() && !in_grid) {
        const QString said = name + '\n' + a->text(QAccessible::Description);
        EXPECT_TRUE(spoken.insert({a->parent(), a->role(), said}).second)
            << "two of role " << a->role() << " with this name";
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
  // The walk met each kind that must be named.
  for (QAccessible::Role role : {QAccessible::Table, QAccessible::List, QAccessible::MenuBar,
                                 QAccessible::ProgressBar, QAccessible::Indicator}) {
    EXPECT_TRUE(seen_roles.count(role)) << "no control of role " << role;
  }

  // Cells are named by the text they show.
  EXPECT_NE(FindNamed(*ManagerForm, "Bed", QAccessible::ColumnHeader), nullptr);
  EXPECT_NE(FindNamed(*ParameterForm, "7", QAccessible::Cell), nullptr);
  EXPECT_NE(FindNamed(*VeltoDirect, "Prm# 3", QAccessible::ColumnHeader), nullptr);
  EXPECT_NE(FindNamed(*ManagerParamsForm, "P#", QAccessible::ColumnHeader), nullptr);
}

// Built while the screen reader listens, every form is announced by its border: a
// dialog border makes a dialog, any other a window.
TEST_F(Accessibility, FormsWithADialogBorderAreDialogs) {
  CommsDialogs comms;
  const struct Case {
    const char* what;
    TForm* form;
    QAccessible::Role role;
  } cases[] = {
      {"main window", Form1, QAccessible::Window},
      {"Setup", SetupForm, QAccessible::Dialog},
      {"Intercom Setup", IntercomForm, QAccessible::Dialog},
      {"Manager access", ManagerForm, QAccessible::Window},
      {"Manager parameter list", ManagerParamsForm, QAccessible::Window},
      {"change Manager parameter", ChangeManagerParam, QAccessible::Dialog},
      {"start session", StartSessionForm, QAccessible::Dialog},
      {"cancel session", CancelSessionForm, QAccessible::Dialog},
      {"bed parameters", ParameterForm, QAccessible::Window},
      {"change parameter", ChangeParam, QAccessible::Dialog},
      {"direct access", VeltoDirect, QAccessible::Window},
      {"comms status", StatusForm, QAccessible::Window},
      {"Manager restart", ManagerRestart, QAccessible::Dialog},
      {"phone book editor", comms.editor.get(), QAccessible::Dialog},
      {"number picker", comms.picker.get(), QAccessible::Dialog},
      {"device selection", comms.devices.get(), QAccessible::Dialog},
      {"dialer", &comms.dialer, QAccessible::Dialog},
      {"call progress", &comms.call, QAccessible::Dialog},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(A(*c.form)->role(), c.role);
    c.form->Show();
    EXPECT_EQ(A(*c.form)->role(), c.role) << "shown";
    c.form->Hide();
  }
}

// The fixed row holds the column headers and the fixed column the row headers, each
// read with its text; the table's rows are the rows below the headers.
TEST_F(Accessibility, GridHeadersCarryTheFixedCellsTexts) {
  WriteHeaders();
  ManagerForm->StringGrid1.SetCell(2, 5, "Ready");
  ParameterForm->StringGrid1.SetCell(3, 2, "40");
  VeltoDirect->StringGrid1.SetCell(7, 1, "12");
  CommsDialogs comms;
  const struct Case {
    const char* what;
    TStringGrid* grid;
    int rows, cols;
    std::vector<std::string> column_headers;  // the first ones
    int row, col;                             // a data cell of the table
    std::string text, column_header, row_header;
  } cases[] = {
      {"room grid",
       &ManagerForm->StringGrid1,
       64,
       6,
       {"Bed", "Time", "Status", "Type", "Vers", "Max"},
       4,
       2,
       "Ready",
       "Status",
       "5"},
      {"Manager parameter list",
       &ManagerParamsForm->StringGrid1,
       64,
       2,
       {"P#", "Data"},
       0,
       1,
       "",
       "Data",
       "0"},
      {"bed parameter grid",
       &ParameterForm->StringGrid1,
       128,
       101,
       {"Bed", "Param 1", "Param 2"},
       1,
       3,
       "40",
       "Param 3",
       "2"},
      {"direct access grid",
       &VeltoDirect->StringGrid1,
       1,
       64,
       {"Prm# 0", "Prm# 1"},
       0,
       7,
       "12",
       "Prm# 7",
       ""},
      {"phone book editor",
       &comms.editor->EntryList,
       1,
       2,
       {"Name", "Number"},
       0,
       0,
       "Office",
       "Name",
       ""},
      {"device selection",
       &comms.devices->DeviceList,
       1,
       2,
       {"Device", "Serial port"},
       0,
       1,
       "/dev/ttyUSB0",
       "Serial port",
       ""},
      {"comms status byte row", &StatusForm->StringGrid1, 1, 8, {"", ""}, 0, 3, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QAccessibleInterface* grid = A(*c.grid);
    ASSERT_EQ(grid->role(), QAccessible::Table);
    QAccessibleTableInterface* table = grid->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), c.rows);
    EXPECT_EQ(table->columnCount(), c.cols);
    for (size_t i = 0; i < c.column_headers.size(); ++i) {
      EXPECT_EQ(table->columnDescription(static_cast<int>(i)).toStdString(), c.column_headers[i]);
    }

    QAccessibleInterface* cell = table->cellAt(c.row, c.col);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(Name(cell).toStdString(), c.text);
    EXPECT_EQ(cell->role(), QAccessible::Cell);
    EXPECT_EQ(cell->parent(), grid);
    EXPECT_EQ(grid->child(grid->indexOfChild(cell)), cell);
    QAccessibleTableCellInterface* place = cell->tableCellInterface();
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->rowIndex(), c.row);
    EXPECT_EQ(place->columnIndex(), c.col);
    const QList<QAccessibleInterface*> column_headers = place->columnHeaderCells();
    ASSERT_EQ(column_headers.size(), c.column_header.empty() ? 0 : 1);
    if (!column_headers.empty()) {
      EXPECT_EQ(Name(column_headers[0]).toStdString(), c.column_header);
      EXPECT_EQ(column_headers[0]->role(), QAccessible::ColumnHeader);
    }
    const QList<QAccessibleInterface*> row_headers = place->rowHeaderCells();
    ASSERT_EQ(row_headers.size(), c.row_header.empty() ? 0 : 1);
    if (!row_headers.empty()) {
      EXPECT_EQ(Name(row_headers[0]).toStdString(), c.row_header);
      EXPECT_EQ(row_headers[0]->role(), QAccessible::RowHeader);
      EXPECT_EQ(row_headers[0], table->cellAt(c.row, 0)) << "the header column is the first";
    }
    EXPECT_EQ(table->rowDescription(c.row).toStdString(), c.row_header);
  }
}

// The focus moving from cell to cell is announced with the cell it reached, and a
// cell's press does what the operator's click on it does.
TEST_F(Accessibility, TheScreenReaderHearsTheCellTheFocusReaches) {
  WriteHeaders();
  TStringGrid& grid = ParameterForm->StringGrid1;
  grid.SetCell(1, 2, "15");
  ParameterForm->Show();
  QApplication::setActiveWindow(W(*ParameterForm));
  grid.SetFocus();
  ASSERT_TRUE(W(grid)->hasFocus());
  grid.Select(1, 1);
  shown.clear();  // the lock is open: the click opened the change dialog

  static std::vector<std::pair<QObject*, int>> focus_events;
  focus_events.clear();
  const QAccessible::UpdateHandler before =
      QAccessible::installUpdateHandler([](QAccessibleEvent* e) {
        if (e->type() == QAccessible::Focus) focus_events.emplace_back(e->object(), e->child());
      });
  QTest::keyClick(W(grid), Qt::Key_Down);
  QAccessible::installUpdateHandler(before);

  ASSERT_FALSE(focus_events.empty());
  EXPECT_EQ(focus_events.back().first, W(grid));
  QAccessibleInterface* reached = A(grid)->child(focus_events.back().second);
  ASSERT_NE(reached, nullptr);
  EXPECT_EQ(Name(reached).toStdString(), "15");
  EXPECT_EQ(A(grid)->focusChild(), reached);
  EXPECT_TRUE(reached->state().focused);

  // Pressing a value cell of the Manager parameter list opens its change dialog.
  ManagerParamsForm->Show();
  Modal = [](TForm&) { return mrCancel; };
  QAccessibleInterface* value = A(ManagerParamsForm->StringGrid1)->tableInterface()->cellAt(4, 1);
  ASSERT_NE(value, nullptr);
  DoAction(value);
  EXPECT_TRUE(QTest::qWaitFor([this] { return !shown.empty(); }, 2000));
  EXPECT_EQ(shown, std::vector<std::string>{ChangeManagerParam->Name()});
  EXPECT_EQ(ChangeManagerParam->Label1.Caption(), "Change Manager Parameter# 4 to:");
  ManagerParamsForm->Hide();
  ParameterForm->Hide();
}

TEST_F(Accessibility, LampsSayTheirState) {
  StatusForm->Show();
  const struct Case {
    TApdStatusLight* lamp;
    std::string name, lit;
  } cases[] = {{&StatusForm->TXLight1, "TX", "sending"},
               {&StatusForm->RXLight1, "RX", "receiving"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QAccessibleInterface* lamp = A(*c.lamp);
    EXPECT_EQ(lamp->role(), QAccessible::Indicator);
    EXPECT_EQ(Name(lamp).toStdString(), c.name);
    c.lamp->SetLit(true);
    EXPECT_EQ(lamp->text(QAccessible::Value).toStdString(), c.lit);
    c.lamp->SetLit(false);
    EXPECT_EQ(lamp->text(QAccessible::Value).toStdString(), "off");
  }
  StatusForm->Hide();
}

TEST_F(Accessibility, ControlsAreNamedByTheirLabelsAndTheirMeaning) {
  CommsDialogs comms;
  std::vector<TForm*> forms = Windows();
  for (TForm* form : comms.Forms()) forms.push_back(form);
  ChangeManagerParam->Label1.SetCaption("Change Manager Parameter# xx to:");
  for (TForm* form : forms) form->Show();
  const struct Case {
    const char* what;
    TControl* control;
    std::string name;
  } cases[] = {
      {"a button's caption", &Form1->BitBtn2, "Setup"},
      {"an edit by the label before it", &StartSessionForm->Edit1, "Start Session in Room#"},
      {"the minutes edit by what it holds", &StartSessionForm->Edit2, "Minutes"},
      {"an edit by the label above it", &ChangeManagerParam->Edit1,
       "Change Manager Parameter# xx to"},
      {"an edit by its focus label", &SetupForm->Edit1, "Default Session Delay Time"},
      {"an edit by its group box", &SetupForm->Edit3, "Velto Direct Password"},
      {"an edit by the group box drawn around it", &SetupForm->Edit5, "Selected Modem"},
      {"the password entry", &ParameterForm->Edit1, "Password"},
      {"the bed number", &VeltoDirect->Edit2, "Change Bed Number"},
      {"the parameter bound", &VeltoDirect->Edit1, "Max Parameter to Retrieve"},
      {"a focus label with a colon", &comms.editor->NameEdit, "Name"},
      {"the number to dial", &comms.picker->NumberEdit, "Number to dial"},
      {"a memo by its first line", &Form1->Memo1, "VELTO 2k"},
      {"the image", &Form1->Image1, "Velto 2k logo"},
      {"the check box without caption", &SetupForm->CheckBox2, "Bed types up to 254"},
      {"the activity log", &ManagerForm->ListBox1, "Activity Log"},
      {"the room grid", &ManagerForm->StringGrid1, "Rooms"},
      {"the restart bar", &ManagerRestart->ProgressBar1, "Restarting Manager"},
      {"a group box without its caption's colon", &SetupForm->GroupBox2, "Current Directory"},
      {"a radio group without its caption's blank", &SetupForm->RadioGroup4, "Session Protocol"},
      {"a group box without its caption's blanks and colon", &VeltoDirect->GroupBox1,
       "Timer Stats"},
      {"a count by what it shows", &StatusForm->Label8, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Name(A(*c.control)).toStdString(), c.name);
  }
  // The bare numbers of the comms status window say what they count.
  const struct Described {
    TControl* control;
    std::string description;
  } described[] = {{&StatusForm->Label8, "Bytes waiting to be sent"},
                   {&StatusForm->Label9, "Bytes received, not yet read"},
                   {&StatusForm->Label10, "Engine state"}};
  for (const Described& d : described) {
    EXPECT_EQ(A(*d.control)->text(QAccessible::Description).toStdString(), d.description);
  }
  EXPECT_NE(FindNamed(*SetupForm, "VELTO DIRECT", QAccessible::RadioButton), nullptr);
  EXPECT_NE(FindNamed(*ManagerForm, "Manager Access", QAccessible::MenuBar), nullptr);

  // A prompt written before a showing names its entry at that showing.
  ChangeManagerParam->Hide();
  ChangeManagerParam->Label1.SetCaption("Change Manager Parameter# 12 to:");
  ChangeManagerParam->Show();
  EXPECT_EQ(Name(A(ChangeManagerParam->Edit1)).toStdString(), "Change Manager Parameter# 12 to");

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
  for (TForm* form : forms) form->Hide();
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
