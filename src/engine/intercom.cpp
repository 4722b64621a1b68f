// Intercom announcements (states 400 to 405): the scan for a room whose message is
// due, the channel's on command, a pause and the message, and the off command once
// the media player has reported the end of the message.
#include <string>

#include "engine/step_table.h"
#include "engine/timer_form.h"
#include "platform/os/beep.h"
#include "platform/os/paths.h"
#include "platform/text/exceptions.h"
#include "platform/text/format.h"
#include "platform/ui/application.h"
#include "startup/setup_form.h"

namespace {

// Managers from firmware 9.00 on, and applications before 2.20, get no announcements.
constexpr int32_t IntercomFirmwareLimit = 900;
constexpr int32_t IntercomApplicationMin = 220;
constexpr int32_t IntercomScanEnd = 129;  // the scan stops once it has passed room 128
// IntercomBusy on the tick that plays the message: four ticks after the answer.
constexpr int32_t IntercomPlayAt = 6;

bool Qualifies(const TTimerForm& f, int room) {
  if (f.BedType[room] != btIntercom) return false;
  const int32_t status = f.BedStatus[room];
  if (status == stDelay) return SetupForm->Before != imOff;
  return (status == stDirty || status == stFan) && SetupForm->After != imOff;
}

uint8_t Room(const TTimerForm& f) { return static_cast<uint8_t>(f.IntercomRoom); }

// The status read by the scan chooses the message.
std::string SoundFile(const TTimerForm& f) {
  const char* folder = SetupForm->Path;
  if (f.BedStatus[f.IntercomRoom] == stDelay) {
    return SetupForm->Before == imPerRoom ? Format("%s\\Before%d.wav", folder, f.IntercomRoom)
                                          : Format("%s\\BeforeALL.wav", folder);
  }
  return SetupForm->After == imPerRoom ? Format("%s\\After%d.wav", folder, f.IntercomRoom)
                                       : Format("%s\\AfterALL.wav", folder);
}

std::string CannotPlay(const std::string& path) {
  return Format("Sound File %s can NOT be Played!  Intercom Disabled", path.c_str());
}

// A sound file that is missing or cannot be played: one beep, the intercom off for
// the rest of the run (the stored settings keep theirs), the off command for the
// room, and one box. The ticks under the box carry on from the off command and find
// nothing to announce.
void DisableIntercom(TTimerForm& f, const std::string& text) {
  MessageBeep(0);
  SetupForm->Before = imOff;
  SetupForm->After = imOff;
  f.EngineState = 404;
  Application->MessageBox(text, Application->Title(), MB_OK);
}

void EsIntercomStep(TTimerForm& f) {
  f.EngineState = esPollCycle;
  if (f.FirmwareVersion >= IntercomFirmwareLimit || f.ApplicationVersion < IntercomApplicationMin)
    return;
  if (f.IntercomBusy == 0) {
    do {
      ++f.IntercomRoom;
    } while (f.IntercomRoom < IntercomScanEnd && !Qualifies(f, f.IntercomRoom));
    if (f.IntercomRoom >= IntercomScanEnd) {
      f.IntercomRoom = 0;
    } else {
      f.EngineState = 401;
    }
  }
  // An announcement cut off by the end of a link before its message was played has
  // no notification to come: it ends with the off command as well, or no room would
  // ever be announced again.
  const bool broken = f.IntercomBusy > 0 && f.IntercomBusy < IntercomPlayAt;
  if (f.PlaybackDone || broken) f.EngineState = 404;
  if (f.PlaybackDone && f.PlaybackFailed) {
    f.PlaybackFailed = false;
    DisableIntercom(f, CannotPlay(f.MediaPlayer1.FileName));
  }
}

// The wait for the Manager's answer to an on or off command: any three bytes.
void WaitForAnswer(TTimerForm& f, int32_t next) {
  f.Action("Waiting for Response");
  if (!f.WaitForReply(kAnswerLength)) return;
  f.EngineState = next;
  f.RetryCount = 0;
}

void EsIntercomOn(TTimerForm& f) {
  f.IntercomBusy = 1;
  f.Action("Sending Intercom On Command");
  f.SendManagerCommand(cmdIntercom, Room(f), kIntercomOn, kIntercomOp3, 0, 0);
  f.EngineState = 402;
}

void EsWaitIntercomOn(TTimerForm& f) { WaitForAnswer(f, 403); }

// False when the player cannot open the file (not a plain file, unreadable, gone since
// the existence test). A file it opens but cannot play fails later, through its
// notification.
bool PlayMessage(TTimerForm& f, const std::string& path) {
  TMediaPlayer& player = f.MediaPlayer1;
  try {
    player.FileName = path;
    player.Open();
    player.Notify = true;
    player.Play();
    return true;
  } catch (const Exception&) {
    return false;
  }
}

void EsIntercomPlay(TTimerForm& f) {
  if (++f.IntercomBusy < IntercomPlayAt) return;
  const std::string path = SoundFile(f);
  if (!FileExists(path)) {
    DisableIntercom(f, Format("Sound File %s does NOT Exist!  Intercom Disabled", path.c_str()));
    return;
  }
  f.EngineState = esPollCycle;  // the poll cycle goes on while the message plays
  if (!PlayMessage(f, path)) DisableIntercom(f, CannotPlay(path));
}

void EsIntercomOff(TTimerForm& f) {
  f.PlaybackDone = 0;
  f.IntercomBusy = 0;
  f.Action("Sending Off Command");
  f.SendManagerCommand(cmdIntercom, Room(f), kIntercomOff, kIntercomOp3, 0, 0);
  f.EngineState = 405;
}

void EsWaitIntercomOff(TTimerForm& f) { WaitForAnswer(f, esPollCycle); }

const TEngineSteps kSteps{
    {400, &EsIntercomStep}, {401, &EsIntercomOn},  {402, &EsWaitIntercomOn},
    {403, &EsIntercomPlay}, {404, &EsIntercomOff}, {405, &EsWaitIntercomOff},
};

}  // namespace

// Whatever the outcome (the end, a failure, a stop): the next intercom step sends
// the off command; after a failure it also disables the intercom.
void TTimerForm::MediaPlayer1Notify() {
  PlaybackDone = 1;
  if (MediaPlayer1.NotifyValue() == nvFailure) PlaybackFailed = true;
}
