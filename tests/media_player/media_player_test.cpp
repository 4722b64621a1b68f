// The media player on real WAV files: one notification per playback, whichever way
// the playback ends. The player's events come from the event loop, so these tests
// run it in real time (bounded; a tone of a few tens of ms, the fallback's margin).
#include "platform/os/media_player.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "media_player/wav_file.h"
#include "platform/os/paths.h"
#include "platform/text/exceptions.h"
#include "platform/ui/application.h"
#include "support/app_env.h"

namespace {

using Clock = std::chrono::steady_clock;

int64_t MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

class MediaPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestTempDir();  // the drive folder below it
    folder_ = DrivesFolder() + "/c/Media";
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    player_.OnNotify = [this] { notes_.push_back(player_.NotifyValue()); };
  }

  // Runs the event loop until done() holds or ms have passed.
  static void Pump(const std::function<bool()>& done, int ms) {
    const auto start = Clock::now();
    while (!done() && MsSince(start) < ms) {
      Application->ProcessMessages();
      usleep(1000);
    }
  }
  // Long enough for any second notification of a playback to show.
  static void PumpPastTheFallback() {
    Pump([] { return false; }, TMediaPlayer::kEndMargin + 300);
  }

  void OpenAndPlay(const std::string& name) {
    player_.FileName = name;
    player_.Open();
    player_.Notify = true;
    player_.Play();
  }

  std::string folder_;
  TMediaPlayer player_;
  std::vector<TMPNotifyValues> notes_;
};

// With a sound device the end comes from the output; without one (as here in CI)
// from the fallback after the header's duration and the margin. Either way once,
// and not before the sound has had its time.
TEST_F(MediaPlayerTest, APlaybackNotifiesOnceAtItsEnd) {
  WriteWav(folder_ + "/Tone.wav", 300);
  const auto start = Clock::now();
  OpenAndPlay("C:\\media\\tone.wav");  // a Windows path, matched without regard to case
  EXPECT_EQ(player_.Mode(), mpPlaying);

  Pump([this] { return !notes_.empty(); }, 300 + TMediaPlayer::kEndMargin + 2000);
  ASSERT_EQ(notes_, std::vector<TMPNotifyValues>{nvSuccessful});
  EXPECT_GE(MsSince(start), 300);
  EXPECT_EQ(player_.Mode(), mpStopped);
  EXPECT_FALSE(player_.Notify);  // the playback took the request

  PumpPastTheFallback();
  EXPECT_EQ(notes_.size(), 1u);
}

TEST_F(MediaPlayerTest, AFileThatHoldsNoSoundNotifiesOneFailure) {
  WriteNotASound(folder_ + "/Noise.wav");
  OpenAndPlay(folder_ + "/Noise.wav");

  Pump([this] { return !notes_.empty(); }, TMediaPlayer::kEndMargin + 2000);
  ASSERT_EQ(notes_, std::vector<TMPNotifyValues>{nvFailure});
  PumpPastTheFallback();
  EXPECT_EQ(notes_.size(), 1u);
}

// A header that contradicts itself cannot be played: one failure, at once, never a
// playback timed by its claims (8 bytes a second would hold a one-second tone for
// 2,000 s), and nothing of it reaches the sound system (a data chunk claiming more
// than the file holds stalls its loader, and every later sound with it).
TEST_F(MediaPlayerTest, AHeaderThatContradictsItselfFailsAndClaimsDoNotStretchTheTime) {
  struct Case {
    const char* name;
    WavHeader header;
  };
  WavHeader slow, align, mono0, long_data;
  slow.byte_rate = 8;
  align.block_align = 4;
  mono0.channels = 0;
  long_data.claimed_data = 0x7FFFFFF0;
  const Case cases[] = {{"ByteRate8", slow},
                        {"BlockAlign", align},
                        {"NoChannels", mono0},
                        {"DataClaimedBeyondTheFile", long_data}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    notes_.clear();
    const std::string path = folder_ + "/" + c.name + ".wav";
    WriteWav(path, 100, c.header);
    OpenAndPlay(path);
    Pump([this] { return !notes_.empty(); }, 2000);
    EXPECT_EQ(notes_, std::vector<TMPNotifyValues>{nvFailure});
    player_.Close();
  }
}

// Closing, or playing again, ends the playback under way at once; nothing of it
// (its output's end, its fallback) notifies later.
TEST_F(MediaPlayerTest, APlaybackEndedEarlyNotifiesOnceAndAtOnce) {
  WriteWav(folder_ + "/Tone.wav", 50);
  OpenAndPlay(folder_ + "/Tone.wav");
  player_.Close();
  EXPECT_EQ(notes_, std::vector<TMPNotifyValues>{nvAborted});
  EXPECT_EQ(player_.Mode(), mpNotReady);

  OpenAndPlay(folder_ + "/Tone.wav");
  player_.Notify = true;
  player_.Play();
  EXPECT_EQ(notes_, (std::vector<TMPNotifyValues>{nvAborted, nvSuperseded}));

  Pump([this] { return notes_.size() > 2; }, 50 + TMediaPlayer::kEndMargin + 2000);
  PumpPastTheFallback();
  EXPECT_EQ(notes_, (std::vector<TMPNotifyValues>{nvAborted, nvSuperseded, nvSuccessful}));
}

TEST_F(MediaPlayerTest, APlaybackThatAskedForNoNotificationGivesNone) {
  WriteWav(folder_ + "/Tone.wav", 20);
  player_.FileName = folder_ + "/Tone.wav";
  player_.Open();
  player_.Play();
  Pump([this] { return player_.Mode() == mpStopped; }, 20 + TMediaPlayer::kEndMargin + 2000);
  EXPECT_EQ(player_.Mode(), mpStopped);
  EXPECT_TRUE(notes_.empty());
}

TEST_F(MediaPlayerTest, OpenRaisesForWhatIsNoFileToPlay) {
  mkfifo((folder_ + "/Pipe.wav").c_str(), 0600);
  std::filesystem::create_directories(folder_ + "/Folder.wav");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Missing", folder_ + "/Missing.wav"},
      {"Folder", folder_ + "/Folder.wav"},
      {"Pipe", folder_ + "/Pipe.wav"},
      {"NoName", ""},
  };
  for (const auto& [name, path] : cases) {
    SCOPED_TRACE(name);
    player_.FileName = path;
    EXPECT_THROW(player_.Open(), Exception);
    EXPECT_EQ(player_.Mode(), mpNotReady);
    EXPECT_THROW(player_.Play(), Exception);
  }
  try {
    player_.FileName = folder_ + "/Pipe.wav";
    player_.Open();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Cannot open the sound file '" + folder_ + "/Pipe.wav': not a file");
  }
  EXPECT_TRUE(notes_.empty());
}

// Opening another file closes the one before, ending its playback.
TEST_F(MediaPlayerTest, OpeningAnotherFileEndsThePlaybackUnderWay) {
  WriteWav(folder_ + "/One.wav", 50);
  WriteWav(folder_ + "/Two.wav", 50);
  OpenAndPlay(folder_ + "/One.wav");
  player_.FileName = folder_ + "/Two.wav";
  player_.Open();
  EXPECT_EQ(notes_, std::vector<TMPNotifyValues>{nvAborted});
  EXPECT_EQ(player_.Mode(), mpOpen);
  PumpPastTheFallback();
  EXPECT_EQ(notes_.size(), 1u);
}

}  // namespace
