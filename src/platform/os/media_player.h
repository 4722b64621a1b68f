#pragma once
// The media player: plays one WAV file and notifies once when the playback ends
// or fails.
#include <string>

#include "platform/ui/types.h"

class TMediaPlayer {
 public:
  std::string FileName;  // a Windows-style or native path
  bool Notify = false;
  void Open();  // raises an Exception when the file cannot be opened
  void Play();
  void Close();
  TNotifyEvent OnNotify;
};
