#pragma once
// The media player: plays one WAV file and notifies once when the playback ends
// or fails.
//
// Open, set Notify, Play: OnNotify is then raised exactly once for that playback,
// from the event loop, when the sound output reports the end, when the sound
// cannot be played (an undecodable file, a failing output), or, where no output
// ever reports the end (a machine without a sound device), when the WAV header's
// duration plus kEndMargin has passed since the sound was loaded; a sound that has
// not loaded kLoadLimit after Play fails. Closing the
// player, opening another file or playing again while a playback is under way
// ends it, and its notification is raised at once.
#include <cstdint>
#include <string>

#include "platform/ui/types.h"

// The playing time of a WAV file from its header and the data it holds, in ms: the
// open file fd of file_size bytes is read with pread. 0 for a file that is no RIFF
// WAVE, kWavUnplayable for one whose header contradicts itself.
constexpr int64_t kWavUnplayable = -1;
int64_t WavDurationMs(int fd, int64_t file_size);

// What the last notification reported.
enum TMPNotifyValues { nvSuccessful, nvSuperseded, nvAborted, nvFailure };

enum TMPModes { mpNotReady, mpStopped, mpPlaying, mpOpen };

class TMediaPlayer {
 public:
  TMediaPlayer();
  ~TMediaPlayer();  // closes without a notification, once a sound still loading has loaded
  TMediaPlayer(const TMediaPlayer&) = delete;
  TMediaPlayer& operator=(const TMediaPlayer&) = delete;

  // Time allowed beyond the sound's duration before the fallback end, ms.
  static constexpr int kEndMargin = 1000;
  static constexpr int kLoadLimit = 5000;  // ms from Play

  std::string FileName;  // a Windows-style or native path
  // Asks for OnNotify at the end of the next Play; that Play clears it.
  bool Notify = false;
  // Closes whatever was open, then opens FileName. Raises an Exception when the
  // file cannot be opened (missing, not a plain file, not readable).
  void Open();
  // Starts playing the open file in the background; raises when none is open.
  void Play();
  void Close();
  TMPModes Mode() const;
  TMPNotifyValues NotifyValue() const { return notify_value_; }
  TNotifyEvent OnNotify;

 private:
  struct Native;
  void Finish(TMPNotifyValues value);

  Native* native_;
  TMPNotifyValues notify_value_ = nvSuccessful;
};
