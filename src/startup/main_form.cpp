/*
 * Builds the main window and turns its buttons into actions on other forms: Start reloads the
 * settings and sets the engine going, Setup reloads them and opens the dialog, and closing stops
 * the engine's timer. The handlers use the global form pointers unchecked, so those forms must
 * exist before a button is pressed.
 */
#include "startup/main_form.h"

#include "engine/timer_form.h"
#include "platform/ui/application.h"
#include "startup/setup_form.h"
#include "windows/parameter_form.h"

TForm1* Form1 = nullptr;

namespace {
const TFont kButtonFont{"MS Sans Serif", 9, clBlack, fsNone};

// Both ranges include their ends; the states 137 to 139 between them do not count as a download,
// so Start is accepted there.
bool DownloadRunning(int32_t state) {
  return (state >= esDownload && state <= 136) || (state >= 140 && state <= 145);
}
}  // namespace

TForm1::TForm1()
    : TForm("Form1", "Velto 2k"),
      Image1(this, "Image1", 8, 8, 209, 97),
      Memo1(this, "Memo1", 232, 8, 169, 129, TTabOrder{3}),
      BitBtn1(this, "BitBtn1", 8, 112, 65, 25, "&Start", bkCustom, TTabOrder{0}),
      BitBtn2(this, "BitBtn2", 80, 112, 65, 25, "Se&tup", bkCustom, TTabOrder{1}),
      BitBtn3(this, "BitBtn3", 152, 112, 65, 25, "&Close", bkClose, TTabOrder{2}) {
  SetBorderIcons(biSystemMenu | biMinimize);
  SetScaled(false);
  SetSize(417, 178);
  SetPosition(poScreenCenter);
  SetColor(clSilver);

  Image1.SetStretch(true);
  DrawLogo(Image1);
  Memo1.SetReadOnly(true);
  Memo1.SetFont({"MS Sans Serif", 9, clRed, fsNone});
  Memo1.SetAlignment(taCenter);
  Memo1.SetLines({"VELTO 2k", "", "Room timer console", "Manager and direct access"});
  BitBtn1.SetFont(kButtonFont);
  BitBtn1.OnClick = [this] { BitBtn1Click(); };
  BitBtn2.SetFont(kButtonFont);
  BitBtn2.OnClick = [this] { BitBtn2Click(); };
  BitBtn3.SetFont(kButtonFont);
  OnClose = [this] { FormClose(); };
  FormCreate();
}

void TForm1::FormCreate() { Application->SetHintHidePause(7000); }

// Start: a running firmware download is never broken into.
void TForm1::BitBtn1Click() {
  if (DownloadRunning(TimerForm->EngineState)) return;
  SetupForm->LoadSettings();
  // Set before the timer is enabled, so that its first tick already finds esStart.
  TimerForm->EngineState = esStart;
  TimerForm->Timer1.SetEnabled(true);
}

void TForm1::BitBtn2Click() {
  // Reloading first makes the dialog open on the stored configuration, not on choices left unsaved
  // by an earlier visit.
  SetupForm->LoadSettings();
  SetupForm->ShowModal();
}

// Ends the program without the engine's close sequence.
void TForm1::FormClose() {
  ParameterForm->ReleaseInstanceMutex();
  TimerForm->Timer1.SetEnabled(false);
}

void DrawLogo(TImage& image) {
  // The same size as Image1, so its stretching does not distort the logo there.
  const int w = 209, h = 97;
  TCanvas& c = image.NewPicture(w, h);
  image.SetAccessibleName("Velto 2k logo");
  c.SetBrushColor(0x101848);
  c.FillRect(0, 0, w, h);
  // A lamp bed's glow: warm rings behind the name.
  const TColor rings[] = {0x402060, 0x803070, 0xC04060, 0xF08040, 0xFFC040};
  // Radii run 44, 36, 28, 20, 12 around (160, 48). The largest must come first, since each filled
  // disc covers the middle of the one before.
  for (int i = 0; i < 5; ++i) {
    const int r = 44 - i * 8;
    c.SetPenColor(rings[i]);
    c.SetBrushColor(rings[i]);
    c.Ellipse(160 - r, 48 - r, 160 + r, 48 + r);
  }
  // The rings reach left to x = 116 and this bar ends at 130, so it is drawn after them to stay on
  // top.
  c.SetBrushColor(clAqua);
  c.FillRect(12, 70, 130, 74);
  c.SetFont({"Arial", 22, clWhite, fsBold});
  c.TextOut(12, 28, "VELTO");
  c.SetFont({"Arial", 10, 0xFFE080, fsBold});
  c.TextOut(14, 78, "2000  room timers");
  image.Update();
}
