#include "windows/status_form.h"

#include "engine/timer_form.h"

TStatusForm* StatusForm = nullptr;

namespace {
// The right-aligned labels (counts, state number, application version, time) sit in
// fixed boxes that end where their initial text ends, so that a longer text grows to
// the left.
constexpr int kLabelHeight = 14;
}  // namespace

TStatusForm::TStatusForm()
    : TForm("StatusForm", "Comms Status"),
      StringGrid1(this, "StringGrid1", 96, 8, 417, 17, 8, 1, 0, 0),
      Panel1(this, "Panel1", 0, 31, 597, 69),
      Label1(&Panel1, "Label1", 13, 8, 0, 0, "TX"),
      Label2(&Panel1, "Label2", 45, 8, 0, 0, "RX"),
      TXLight1(&Panel1, "TXLight1", 8, 24, 25, 17),
      RXLight1(&Panel1, "RXLight1", 40, 24, 25, 17),
      Label8(&Panel1, "Label8", 3, 48, 30, kLabelHeight, "0"),
      Label9(&Panel1, "Label9", 35, 48, 30, kLabelHeight, "0"),
      Bevel1(&Panel1, "Bevel1", 72, 16, 201, 17, bsFrame),
      Label3(&Panel1, "Label3", 80, 18, 0, 0, "Label3"),
      Label10(&Panel1, "Label10", 214, 18, 50, kLabelHeight, "Label10"),
      Bevel2(&Panel1, "Bevel2", 72, 40, 201, 17, bsFrame),
      Label4(&Panel1, "Label4", 80, 42, 0, 0, "Label4"),
      Label5(&Panel1, "Label5", 163, 42, 100, kLabelHeight, "Label5"),
      Bevel3(&Panel1, "Bevel3", 280, 16, 209, 17, bsFrame),
      Label6(&Panel1, "Label6", 288, 18, 0, 0, "Label6"),
      Label7(&Panel1, "Label7", 349, 18, 130, kLabelHeight, "Label7"),
      Bevel4(&Panel1, "Bevel4", 280, 40, 209, 17, bsFrame),
      Label11(&Panel1, "Label11", 288, 42, 0, 0, "--------"),
      Bevel5(&Panel1, "Bevel5", 496, 16, 89, 41, bsFrame),
      // The close picture without the close kind's behaviour: the button does not
      // close the window, it only asks the engine to end the link.
      BitBtn1(&Panel1, "BitBtn1", 504, 24, 75, 25, "&Close", bkClose) {
  SetBorderStyle(bsSingle);
  SetBorderIcons(biSystemMenu | biMinimize);
  SetClientSize(597, 100);
  SetPosition(poDesigned);
  SetLeft(243);
  SetTop(561);
  SetColor(clBtnFace);
  SetScaled(false);
  SetFont(TFont{});

  Panel1.SetAlign(alBottom);
  Panel1.SetBevelWidth(2);
  StringGrid1.SetDefaultColWidth(50);
  StringGrid1.SetDefaultRowHeight(16);
  StringGrid1.SetAccessibleName("Command Bytes");
  Label1.SetAlignment(taCenter);
  Label2.SetAlignment(taCenter);
  for (TApdStatusLight* light : {&TXLight1, &RXLight1}) {
    light->SetLitColor(clLime);
    light->SetNotLitColor(clGray);
    light->SetLit(false);
  }
  TXLight1.SetAccessibleName("TX");
  TXLight1.SetStateTexts("sending", "off");
  RXLight1.SetAccessibleName("RX");
  RXLight1.SetStateTexts("receiving", "off");
  // The counts and the state number show bare numbers; a screen reader says what they are.
  Label8.SetAccessibleDescription("Bytes waiting to be sent");
  Label9.SetAccessibleDescription("Bytes received, not yet read");
  Label10.SetAccessibleDescription("Engine state");
  for (TLabel* label : {&Label8, &Label9, &Label10, &Label5, &Label7}) {
    label->SetAlignment(taRightJustify);
  }
  BitBtn1.OnClick = [this] { BitBtn1Click(); };
  OnHide = [this] { FormHide(); };
}

void TStatusForm::BitBtn1Click() { TimerForm->CloseRequest = 1; }

void TStatusForm::FormHide() { TimerForm->CloseRequest = 1; }
