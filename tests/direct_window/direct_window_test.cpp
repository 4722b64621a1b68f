// The direct access window: its handlers' requests to the engine, the session and
// change dialogs in direct use, and the printed report.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QScrollBar>
#include <QTableView>
#include <QWidget>
#include <cstdio>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/timer_form.h"
#include "platform/os/printer.h"
#include "platform/text/format.h"
#include "platform/ui/application.h"
#include "startup/setup_form.h"
#include "support/app_env.h"
#include "support/engine_data.h"
#include "windows/cancel_session_form.h"
#include "windows/change_param.h"
#include "windows/manager_form.h"
#include "windows/start_session_form.h"
#include "windows/velto_direct.h"

namespace {

// A page that records what is drawn on it.
class RecordingPage : public TCanvas {
 public:
  struct Text {
    int x, y;
    std::string text;
  };
  // Entries stand in drawing order, and the report tests index on it: 0 to 2 are the head lines,
  // then each printed row adds its left and right text from index 3 on.
  std::vector<Text> texts;
  void SetFont(const TFont&) override {}
  void SetBrushColor(TColor) override {}
  void SetPenColor(TColor) override {}
  void FillRect(int, int, int, int) override {}
  void Rectangle(int, int, int, int) override {}
  void Ellipse(int, int, int, int) override {}
  void TextOut(int x, int y, const std::string& text) override { texts.push_back({x, y, text}); }
  // Fixed metrics replace a real font, so measured layout does not vary with the machine's fonts:
  // a 5-byte text is 30 wide and 10 high.
  int TextHeight(const std::string&) override { return 10; }
  int TextWidth(const std::string& text) override { return static_cast<int>(text.size()) * 6; }
};

class DirectWindow : public ::testing::Test {
 protected:
  // The forms are globals shared by all tests, so the state each test starts from is set again
  // here. The expected texts below are built on these numbers: bed 3, type 37, version 14 and 30
  // minutes.
  void SetUp() override {
    EnsureWindows();
    ResetEngineData();
    TTimerForm& f = *TimerForm;
    f.DirectBed = 3;
    f.DirectType = 37;
    f.DirectVersion = 14;
    f.DirectMaxTime = 30;
    // Ready is the one status that leads to the start dialog; StopAnswer overwrites it to reach
    // the stop dialog.
    f.DirectStatus = stReady;
    f.DirectSessionRequest = drNone;
    f.DirectChangeNo = drNone;
    // No value is 0, so a test can see that a bed change cleared them.
    for (int i = 0; i < 65; ++i) f.DirectParams[i] = 100 + i;
    ManagerForm->ListBox1.Clear();
    Application->Boxes.clear();
    opened_.clear();
    w().Edit1.SetText("25");
    // The column is the parameter number, row 0 its heading and row 1 its value. The values match
    // DirectParams, so column 12 holds 112.
    for (int c = 0; c < 64; ++c) {
      w().StringGrid1.SetCell(c, 0, Format("Prm# %d", c));
      w().StringGrid1.SetCell(c, 1, Format("%d", 100 + c));
    }
  }
  void TearDown() override {
    // The script holds this fixture and often references to a test's locals. It must go before
    // they are used again by a later dialog, when they no longer exist.
    Application->ModalScript = nullptr;
    PrinterDialogScript = nullptr;
    Printer()->SetOutputFileName("");
    w().Hide();
  }

  static TVeltoDirect& w() { return *VeltoDirect; }

  // Answers every modal dialog with `answer` after `act`, and notes which opened.
  void Answer(int answer, const std::function<void(TForm&)>& act = nullptr) {
    // The dialog is noted first, then act reads or edits its controls, then the answer becomes the
    // modal result. Since act mostly captures locals by reference, the dialog has to open within
    // the same test body.
    Application->ModalScript = [this, answer, act](TForm& form) {
      opened_.push_back(&form);
      if (act) act(form);
      return answer;
    };
  }

  std::vector<TForm*> opened_;
};

// Selecting a cell runs the window's handler, which opens the dialog; the script plays the
// operator while it is open, and the request is checked after it has closed.
TEST_F(DirectWindow, GridClickProposesTheValueAndRequestsTheChangeOnOk) {
  TTimerForm& f = *TimerForm;
  std::string prompt, proposed;
  Answer(mrOk, [&](TForm&) {
    prompt = ChangeParam->Label1.Caption();
    proposed = ChangeParam->Edit1.Text();
    ChangeParam->Edit1.SetText("4660");
    // This runs the button's own handler. The request does not hang on it: ChangeAnswer gets its
    // request from the mrOk result without a click.
    ChangeParam->BitBtn1.Click();
  });
  // Cleared first, so a nonzero value at the end could come only from this grid click.
  f.ParamChangeRequest = 0;
  w().StringGrid1.Select(12, 1);

  ASSERT_EQ(opened_, std::vector<TForm*>{ChangeParam});
  EXPECT_EQ(prompt, "Change Parameter 12 on Bed 3 to:");
  EXPECT_EQ(proposed, "112");
  EXPECT_EQ(f.DirectChangeValue, 4660);
  EXPECT_EQ(f.DirectChangeNo, 12);
  EXPECT_EQ(f.ParamChangeRequest, 0);  // no bed parameter change for a Manager
}

struct ChangeCase {
  const char* name;
  int answer;
  const char* typed;
  // What the engine's fields must hold afterwards. A value of -7 means the field was left
  // untouched.
  int32_t value, change_no;
};
// Without this overload googletest would print a failing case as raw bytes instead of its name.
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class ChangeAnswer : public DirectWindow, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeAnswer, SetsTheRequest) {
  const ChangeCase& c = GetParam();
  // None of the typed entries gives -7, so finding it again proves that cancelling wrote nothing.
  TimerForm->DirectChangeValue = -7;
  Answer(c.answer, [&](TForm&) { ChangeParam->Edit1.SetText(c.typed); });
  w().StringGrid1.Select(5, 1);
  EXPECT_EQ(TimerForm->DirectChangeValue, c.value);
  EXPECT_EQ(TimerForm->DirectChangeNo, c.change_no);
}

// Odd input is not refused: after mrOk parameter 5 is requested with 42 from "42ab" and with 0
// from an empty entry. A value of 0 is therefore a real change, and only drNone in DirectChangeNo
// means that there is none.
INSTANTIATE_TEST_SUITE_P(Dialog, ChangeAnswer,
                         ::testing::Values(ChangeCase{"EmptyEntryIsZero", mrOk, "", 0, 5},
                                           ChangeCase{"LettersAfterDigits", mrOk, "42ab", 42, 5},
                                           ChangeCase{"CancelRequestsNothing", mrCancel, "42", -7,
                                                      drNone}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DirectWindow, BedArrowsTakeTheNumberAndClearTheValues) {
  TTimerForm& f = *TimerForm;
  // The arrows count from the number in this edit, so it has to agree with DirectBed before the
  // first click: 3 becomes 4, and the click down brings back 3.
  w().Edit2.SetText("3");
  w().UpDown1.Click(true);
  EXPECT_EQ(w().Edit2.Text(), "4");
  EXPECT_EQ(f.DirectBed, 4);
  for (int32_t v : f.DirectParams) ASSERT_EQ(v, 0);
  w().UpDown1.Click(false);
  EXPECT_EQ(f.DirectBed, 3);
  EXPECT_EQ(f.DirectType, 37);  // the id stays that of the first bed
}

TEST_F(DirectWindow, StartStopBeforeAnyTimerIdOpensNothing) {
  // The status stays Ready and the script would answer Yes, so the zero type alone must keep the
  // dialog from opening.
  TimerForm->DirectType = 0;
  Answer(mrYes);
  w().BitBtn1.Click();
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(TimerForm->DirectSessionRequest, drNone);
}

struct StartCase {
  const char* name;
  int answer;
  const char* minutes;
  // Either the minutes themselves or one of the codes drStop and drNone.
  int32_t request;
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartAnswer : public DirectWindow, public ::testing::WithParamInterface<StartCase> {};

// A Ready timer: the start dialog proposes the maximum time; out of range is a stop.
TEST_P(StartAnswer, RequestsTheSession) {
  const StartCase& c = GetParam();
  std::string room, proposed;
  // Both flags start at the opposite of what is expected, so the checks fail if the script never
  // ran.
  bool room_read_only = false, facial_shown = true;
  Answer(c.answer, [&](TForm&) {
    room = StartSessionForm->Edit1.Text();
    room_read_only = StartSessionForm->Edit1.ReadOnly();
    proposed = StartSessionForm->Edit2.Text();
    facial_shown = StartSessionForm->CheckBox1.Visible();
    // The click comes before the minutes are typed, yet the request follows the typed minutes. The
    // window must therefore read Edit2 after the dialog has closed, not in the button's handler.
    if (c.answer == mrYes) StartSessionForm->BitBtn1.Click();
    StartSessionForm->Edit2.SetText(c.minutes);
  });
  const std::vector<std::string> log = ManagerForm->ListBox1.Lines();
  w().BitBtn1.Click();

  ASSERT_EQ(opened_, std::vector<TForm*>{StartSessionForm});
  EXPECT_EQ(room, "3");
  EXPECT_TRUE(room_read_only);
  EXPECT_EQ(proposed, "30");
  EXPECT_FALSE(facial_shown);
  EXPECT_EQ(TimerForm->DirectSessionRequest, c.request);
  // The slot index is the fixture's bed number, so it must change along with DirectBed.
  EXPECT_EQ(TimerForm->CommandSlots[3].Code, 0);  // no Manager command
  EXPECT_EQ(ManagerForm->ListBox1.Lines(), log);
}

// Accepted minutes run from 1 to DirectMaxTime, here 30, with both ends included. An answer of No
// wins over the entry: 12 is in range but still requests nothing.
INSTANTIATE_TEST_SUITE_P(Dialog, StartAnswer,
                         ::testing::Values(StartCase{"MaximumTime", mrYes, "30", 30},
                                           StartCase{"OneMinute", mrYes, "1", 1},
                                           StartCase{"ZeroIsAStop", mrYes, "0", drStop},
                                           StartCase{"EmptyIsAStop", mrYes, "", drStop},
                                           StartCase{"AboveTheMaximumIsAStop", mrYes, "31", drStop},
                                           StartCase{"NegativeIsAStop", mrYes, "-5", drStop},
                                           StartCase{"NoRequestsNothing", mrNo, "12", drNone}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StopCase {
  const char* name;
  int32_t status;
  int answer;
  int32_t request;
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StopAnswer : public DirectWindow, public ::testing::WithParamInterface<StopCase> {};

// Any status but Ready offers the stop, also one the window has no word for.
TEST_P(StopAnswer, RequestsTheStop) {
  const StopCase& c = GetParam();
  TimerForm->DirectStatus = c.status;
  std::string room;
  bool room_read_only = false;
  Answer(c.answer, [&](TForm&) {
    room = CancelSessionForm->Edit1.Text();
    room_read_only = CancelSessionForm->Edit1.ReadOnly();
    // Only Yes has a button click to imitate; the other cases act through the returned result
    // alone.
    if (c.answer == mrYes) CancelSessionForm->BitBtn1.Click();
  });
  w().BitBtn1.Click();

  ASSERT_EQ(opened_, std::vector<TForm*>{CancelSessionForm});
  EXPECT_EQ(room, "3");
  EXPECT_TRUE(room_read_only);
  EXPECT_EQ(TimerForm->DirectSessionRequest, c.request);
  EXPECT_EQ(TimerForm->CommandSlots[3].Code, 0);
  EXPECT_TRUE(ManagerForm->ListBox1.Lines().empty());
}

// Only Yes requests the stop. No and the close box's mrCancel both leave drNone, whatever the
// status.
INSTANTIATE_TEST_SUITE_P(Dialog, StopAnswer,
                         ::testing::Values(StopCase{"OnYes", stOn, mrYes, drStop},
                                           StopCase{"UnknownStatusYes", 99, mrYes, drStop},
                                           StopCase{"DirtyNo", stDirty, mrNo, drNone},
                                           StopCase{"CloseBox", stFan, mrCancel, drNone}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DirectWindow, HidingTheWindowRequestsTheClose) {
  // The window has to be visible first, so that Hide is a real change from shown to hidden.
  w().Show();
  w().Hide();
  EXPECT_EQ(TimerForm->CloseRequest, 1);
}

// ---- the report ------------------------------------------------------------

struct ReportCase {
  const char* name;
  const char* bound;
  int rows;
  // Rows are 50 apart from 151, so this is 151 + 50 * (rows - 1): 13 rows end at 751 and 32 rows
  // at 1701. The row count is bound / 2 + 1 in whole numbers, which gives 13 for both 24 and 25.
  int last_y;
  const char* last_left;
  const char* last_right;
};
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class Report : public DirectWindow, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(Report, DrawsTwoParametersPerRowUpToTheBound) {
  const ReportCase& c = GetParam();
  w().Edit1.SetText(c.bound);
  w().StringGrid1.SetCell(25, 1, "0");  // after a bed change, with the bound below 25
  RecordingPage page;
  w().DrawReport(page);

  // Three head lines plus two texts a row: 29 for 13 rows. Stopping here on a mismatch keeps the
  // indexing below within the vector.
  ASSERT_EQ(page.texts.size(), 3u + 2u * c.rows);
  // Compared with the form's present number rather than a literal, because
  // ReportHeadLinesAndEmptyCells empties it on the shared form.
  EXPECT_EQ(page.texts[1].text,
            "Number Dialed: " + SetupForm->ApdPhoneNumberSelector1.SelectedNumber);
  EXPECT_EQ(page.texts[2].text, "Bed Type: 37, Version: 14, Max Time: 30");
  const RecordingPage::Text& first = page.texts[3];
  EXPECT_EQ(first.text, "Param#  0:   100");
  EXPECT_EQ(first.y, 151);
  EXPECT_EQ(page.texts[4].text, "Param#  1:   101");
  const RecordingPage::Text& left = page.texts[page.texts.size() - 2];
  const RecordingPage::Text& right = page.texts.back();
  EXPECT_EQ(left.x, 10);
  EXPECT_EQ(right.x, 500);
  EXPECT_EQ(left.y, c.last_y);
  EXPECT_EQ(right.y, c.last_y);
  EXPECT_EQ(left.text, c.last_left);
  EXPECT_EQ(right.text, c.last_right);
}

// A row is always printed whole, so bound 0 still shows parameter 1. The largest bound, 63, is the
// last of the 64 columns the fixture fills.
INSTANTIATE_TEST_SUITE_P(
    Bound, Report,
    ::testing::Values(ReportCase{"Default", "25", 13, 751, "Param# 24:   124", "Param# 25:   0"},
                      ReportCase{"EvenBoundPrintsTheNextCellToo", "24", 13, 751, "Param# 24:   124",
                                 "Param# 25:   0"},
                      ReportCase{"Zero", "0", 1, 151, "Param#  0:   100", "Param#  1:   101"},
                      ReportCase{"Largest", "63", 32, 1701, "Param# 62:   162",
                                 "Param# 63:   163"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DirectWindow, ReportHeadLinesAndEmptyCells) {
  SetupForm->ApdPhoneNumberSelector1.SelectedNumber = "";
  for (int c = 0; c < 64; ++c) w().StringGrid1.SetCell(c, 1, "");
  RecordingPage page;
  w().DrawReport(page);

  ASSERT_GE(page.texts.size(), 5u);
  EXPECT_EQ(page.texts[0].y, 1);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the rest of the line open.
  EXPECT_EQ(page.texts[0].text.rfind("Velto Direct Access Report: ", 0), 0u);
  EXPECT_EQ(page.texts[1].y, 51);
  EXPECT_EQ(page.texts[1].text, "Number Dialed: ");
  EXPECT_EQ(page.texts[2].y, 101);
  // An empty cell keeps its label and spacing and is not shown as 0.
  EXPECT_EQ(page.texts[3].text, "Param#  0:   ");
}

class Printing : public DirectWindow {
 protected:
  void SetUp() override {
    DirectWindow::SetUp();
    pdf_ = TestTempDir() + "/report.pdf";
    // An old file would pass for this test's output. The result is ignored because the file is
    // usually absent.
    std::remove(pdf_.c_str());
    Printer()->SetOutputFileName(pdf_);
  }
  // Answers the printer dialogs and notes their order.
  void Dialogs(bool setup_ok, bool print_ok) {
    PrinterDialogScript = [this, setup_ok, print_ok](const std::string& dialog) {
      shown_.push_back(dialog);
      return dialog == "PrintDialog" ? print_ok : setup_ok;
    };
  }
  // A file that was never created reads as an empty string, which is how the cancelled print is
  // recognised.
  std::string PdfText() const {
    std::ifstream in(pdf_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  std::string pdf_;
  std::vector<std::string> shown_;
};

TEST_F(Printing, ReportGoesToAOnePagePdf) {
  Dialogs(true, true);
  w().Button1.Click();

  EXPECT_EQ(shown_, (std::vector<std::string>{"PrinterSetupDialog", "PrintDialog"}));
  EXPECT_FALSE(Printer()->Printing());
  const std::string pdf = PdfText();
  ASSERT_GT(pdf.size(), 4u) << pdf_;
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  // The character after "Page" is part of each pattern, so the page tree's "/Type /Pages" is not
  // counted as a page.
  EXPECT_EQ(Count(pdf, "/Type /Page\n") + Count(pdf, "/Type /Page "), 1);
  EXPECT_TRUE(Application->Boxes.empty());

  // Where the PDF tools are installed, the text drawn is read back.
  if (access("/usr/bin/pdftotext", X_OK) != 0) return;
  // The final "-" sends the extracted text to standard output, where the pipe reads it.
  FILE* out = popen(("/usr/bin/pdftotext -layout '" + pdf_ + "' -").c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string text;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
  pclose(out);
  EXPECT_NE(text.find("Bed Type: 37, Version: 14, Max Time: 30"), std::string::npos) << text;
  EXPECT_NE(text.find("Param# 25:"), std::string::npos) << text;
  EXPECT_EQ(text.find("Param# 26:"), std::string::npos) << text;
}

TEST_F(Printing, CancelledSetupStillPrints) {
  // Only the second dialog decides about printing: cancelling the setup still leads on to the
  // print dialog and a finished file.
  Dialogs(false, true);
  w().Button1.Click();
  EXPECT_EQ(shown_.size(), 2u);
  EXPECT_FALSE(PdfText().empty());
}

TEST_F(Printing, CancelledPrintDialogPrintsNothing) {
  Dialogs(true, false);
  w().Button1.Click();
  EXPECT_EQ(shown_.size(), 2u);
  EXPECT_TRUE(PdfText().empty());
}

// A printer that cannot take the document is reported in the standard error box.
TEST_F(Printing, UnwritableOutputIsReported) {
  Printer()->SetOutputFileName(TestTempDir() + "/no-such-folder/report.pdf");
  Dialogs(true, true);
  Application->BoxScript = [](const TBoxRecord&) { return IDOK; };
  Application->Guard([] { VeltoDirect->Button1Click(); });  // as the operator's click
  Application->BoxScript = nullptr;
  ASSERT_EQ(Application->Boxes.size(), 1u);
  EXPECT_NE(Application->Boxes[0].Text.find("no-such-folder"), std::string::npos);
  // The failed job must not leave the shared printer in its printing state, where later tests
  // would find it.
  EXPECT_FALSE(Printer()->Printing());
}

// The aqua panel's colour stays its own: the grid's value cells and the edits are
// in the window colour, the grid's fixed row and the buttons in the button face.
TEST_F(DirectWindow, EachControlKeepsItsOwnColourOnTheAquaPanel) {
  auto* grid = static_cast<QTableView*>(w().StringGrid1.Native());
  grid->clearSelection();  // earlier tests' clicks
  grid->scrollToTop();
  // Column 2 is sampled below and must be in view, while a test that selected column 12 may have
  // left the grid scrolled.
  grid->horizontalScrollBar()->setValue(0);
  w().Show();
  QWidget* window = static_cast<QWidget*>(w().Native());
  // Pending layout and paint events are handled before the picture is taken; all samples come from
  // that one picture.
  QApplication::processEvents();
  const QImage shot = window->grab().toImage();
  // The colour drawn at a point of a control, in the window's picture.
  auto drawn = [&](TControl& c, QPoint at) {
    const QPoint p = c.Native()->mapTo(window, at);
    return shot.pixelColor(p);
  };
  // Allows 16 steps in each channel, as a style may shade a button's face. The flat areas are
  // compared exactly.
  auto near = [](QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 16 && std::abs(a.green() - b.green()) <= 16 &&
           std::abs(a.blue() - b.blue()) <= 16;
  };
  const QColor window_colour = QApplication::palette().color(QPalette::Base);
  const QColor button_face = QApplication::palette().color(QPalette::Button);
  const QColor aqua(0, 255, 255);
  // If the palette itself were aqua, the comparisons below could not tell a control's own colour
  // from the panel's.
  ASSERT_NE(window_colour, aqua);
  ASSERT_NE(button_face, aqua);

  EXPECT_EQ(drawn(w().Panel2, {4, 4}), aqua);
  // Qt's index takes the row first, the reverse of SetCell and Select: this is the value cell of
  // column 2.
  const QRect value = grid->visualRect(grid->model()->index(1, 2));
  const QRect header = grid->visualRect(grid->model()->index(0, 2));
  // visualRect answers in viewport coordinates, while drawn expects a point of the grid widget
  // itself.
  auto in_viewport = [&](QPoint p) { return grid->viewport()->mapTo(grid, p); };
  EXPECT_EQ(drawn(w().StringGrid1, in_viewport(value.topLeft() + QPoint(30, 3))), window_colour);
  EXPECT_EQ(drawn(w().StringGrid1, in_viewport(header.topLeft() + QPoint(30, 3))), button_face);
  for (TEdit* edit : {&w().Edit1, &w().Edit2}) {
    SCOPED_TRACE(edit->Name());
    EXPECT_EQ(drawn(*edit, {edit->Width() - 4, edit->Height() / 2}), window_colour);
    EXPECT_EQ(edit->Native()->palette().color(QPalette::Base), window_colour);
  }
  // The cast gives both pointers one type, without which the braced list has no element type to
  // deduce.
  for (TBitBtn* button : {&w().BitBtn1, static_cast<TBitBtn*>(&w().Button1)}) {
    SCOPED_TRACE(button->Name());
    EXPECT_TRUE(near(drawn(*button, {button->Width() / 2, 4}), button_face));
    EXPECT_EQ(button->Native()->palette().color(QPalette::Button), button_face);
  }
}

TEST_F(DirectWindow, ScreenshotWithData) {
  TTimerForm& f = *TimerForm;
  // The captions are set by hand because no engine tick runs here to fill them; only the bed
  // number comes from the engine's data.
  w().Label1.SetCaption(Format("Bed Number: %d", f.DirectBed));
  w().Label2.SetCaption("Session Time: 12:34");
  w().Label3.SetCaption("Status: ON");
  w().Label4.SetCaption("Type: 37");
  w().Label5.SetCaption("Version: 14");
  w().Label6.SetCaption("Max Time: 30");
  w().Label7.SetCaption("Updating Parameter Number: 7");
  w().Show();
  Screenshot(w(), "velto_direct");
}

}  // namespace
