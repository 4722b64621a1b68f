// A download that cannot start, answers refused or lost, and the end of the link.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "download_env.h"

namespace {

using Failures = DownloadTest;

// What stands in the folder under the image's name.
enum class Image { None, Other, Empty, Fifo, Device, Sized };

struct MissingCase {
  const char* name;
  int32_t firmware;
  std::string folder;
  Image image;             // Other: OXUMGR.BIN of 300 bytes; else under the logged name
  std::string logged;      // the path in both lines
  std::string image_path;  // ImagePath afterwards
  int64_t size = 0;        // Image::Sized: a sparse file of this size
};
void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

class ImageNotOpened : public DownloadTest, public ::testing::WithParamInterface<MissingCase> {};

// The engine goes idle with the link open and the timer running; nothing is sent and
// nothing else is served in that state.
TEST_P(ImageNotOpened, LogsTheErrorAndGoesIdleOnTheOpenLink) {
  const MissingCase& c = GetParam();
  ConnectManager(850);
  std::snprintf(SetupForm->Path, sizeof SetupForm->Path, "%s", c.folder.c_str());
  const std::string native = NativePath(c.logged);
  switch (c.image) {
    case Image::None:
      break;
    case Image::Other:
      ASSERT_TRUE(ForceDirectories(c.folder));
      WriteImage("\\OXUMGR.BIN", 300, c.folder);
      break;
    case Image::Empty:
      WriteImage("\\DUVEK.BIN", 0);
      break;
    case Image::Fifo:  // no writer: an open that waited for one would never return
      ASSERT_EQ(mkfifo(native.c_str(), 0600), 0);
      written_.push_back(native);
      break;
    case Image::Device:  // endless bytes: a download that would never end
      std::filesystem::create_symlink("/dev/zero", native);
      written_.push_back(native);
      break;
    case Image::Sized:
      WriteImage(c.logged.substr(c.logged.rfind('\\')), 0);
      ASSERT_EQ(::truncate(native.c_str(), c.size), 0);
      break;
  }
  std::snprintf(TimerForm->ImagePath, sizeof TimerForm->ImagePath, "C:\\Q-Tor\\VLTMGR.CIM");
  line_->ClearWritten();
  BeginDownload(c.firmware);
  TimerForm->Timer1.SetEnabled(true);
  Tick();

  EXPECT_EQ(Log(), (std::vector<std::string>{"File: " + c.logged + " Error",
                                             "Opening File: " + c.logged}));
  EXPECT_EQ(TimerForm->EngineState, esIdle);
  EXPECT_EQ(TimerForm->DownloadRequest, 0);
  EXPECT_EQ(std::string(TimerForm->ImagePath), c.image_path);
  EXPECT_EQ(StatusForm->Label3.Caption(), "Loading Manager");
  EXPECT_TRUE(TimerForm->Timer1.Enabled());
  EXPECT_TRUE(TimerForm->ApdComPort1.Open());
  EXPECT_TRUE(frames_.empty());
  EXPECT_TRUE(line_->Written.empty());

  TimerForm->CloseRequest = 1;
  Tick();
  EXPECT_EQ(TimerForm->EngineState, esIdle);
  EXPECT_EQ(Log().size(), 2u);
}

const std::string kLongFolder = std::string(kWorkFolder) + "\\" + std::string(50, 'x');
const std::string kDuvek = "C:\\Q-Tor\\DUVEK.BIN";
const std::string kVltmgr = "C:\\Q-Tor\\VLTMGR.CIM";
const std::string kOxumgr = "C:\\Q-Tor\\OXUMGR.BIN";
const std::string kMgrz7 = "C:\\Q-Tor\\MGRZ7.BIN";

INSTANTIATE_TEST_SUITE_P(
    Images, ImageNotOpened,
    ::testing::Values(MissingCase{"NoImageFile", 850, kWorkFolder, Image::None, kDuvek, kDuvek},
                      MissingCase{"EmptyImage", 850, kWorkFolder, Image::Empty, kDuvek, kDuvek},
                      MissingCase{"FifoImage", 850, kWorkFolder, Image::Fifo, kDuvek, kDuvek},
                      MissingCase{"DeviceImage", 850, kWorkFolder, Image::Device, kDuvek, kDuvek},
                      MissingCase{"NoImageForVersion501", 501, kWorkFolder, Image::None, "", ""},
                      MissingCase{"NoImageForVersion599", 599, kWorkFolder, Image::None, "", ""},
                      MissingCase{"NoImageForVersion250", 250, kWorkFolder, Image::None, "", ""},
                      MissingCase{"NoImageForVersion999", 999, kWorkFolder, Image::None, "", ""},
                      // Never cut to fit ImagePath (a cut name could open another file).
                      MissingCase{"FolderTooLongForImagePath", 650, kLongFolder, Image::Other,
                                  kLongFolder + "\\OXUMGR.BIN", ""},
                      // Blocks from 0x1200, 0x4000 and 0x8000 wrap at 0x10000; the boot
                      // loader's at 2^32, its first kilobyte below 0x6000.
                      MissingCase{"OneBlockTooManyForTheAddresses", 850, kWorkFolder, Image::Sized,
                                  kDuvek, kDuvek, 0xEDFF + 256},
                      MissingCase{"OneBlockTooManyFromAddress4000", 650, kWorkFolder, Image::Sized,
                                  kOxumgr, kOxumgr, 0xBFFF + 256},
                      MissingCase{"EmptyClosingBlockWouldWrap", 500, kWorkFolder, Image::Sized,
                                  kVltmgr, kVltmgr, 0x8000},
                      MissingCase{"BootImageOneBlockTooManyForTheAddresses", 150, kWorkFolder,
                                  Image::Sized, kMgrz7, kMgrz7, 0xFFFFA3FFLL + 256},
                      MissingCase{"BootImageEmptyClosingBlockWouldWrap", 150, kWorkFolder,
                                  Image::Sized, kMgrz7, kMgrz7, 0xFFFFA400LL}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Failures, MenuCommandAfterAnImageErrorDownloadsOnceTheFileIsThere) {
  sim::Simulator& sim = ConnectManager(850);
  BeginDownload(850);
  Tick();
  ASSERT_EQ(TimerForm->EngineState, esIdle);

  const std::vector<uint8_t> file = WriteImage("\\DUVEK.BIN", 300);
  ManagerForm->DownloadProgramtoMAnager1Click();
  ASSERT_EQ(TimerForm->EngineState, esDownload);
  TimerForm->Timer1.SetEnabled(false);  // ticked by hand
  ASSERT_TRUE(RunDownload());
  ExpectCaptured(sim, file);
  EXPECT_EQ(TimerForm->EngineState, esManagerStart);
}

// How the image fails under the transfer, before the block `at` is read.
enum class Fault {
  Unreadable,  // reads fail (EBADF)
  CutBehind,   // cut below what was read already: the next read gives 0 bytes
  CutAhead,    // cut ahead of the reads: a short block before the image's end
  Grown,       // bytes added after the image's end: the closing block reads them
};

struct ReadErrorCase {
  const char* name;
  int32_t firmware;
  const char* file;
  Fault fault;
  int at;           // the block (0 = the first) that the fault comes before
  int blocks_sent;  // block frames on the line before the download ends
};
void PrintTo(const ReadErrorCase& c, std::ostream* os) { *os << c.name; }

class ImageReadError : public DownloadTest, public ::testing::WithParamInterface<ReadErrorCase> {};

// The address of block `index` of an image.
int32_t BlockAt(int32_t firmware, int index) {
  if (firmware >= 200) return 0x1200 + index * 256;
  return index < 4 ? index * 256 : 0x6000 + (index - 4) * 256;
}

// An image that cannot be read, or changes under the transfer (as copying a new
// image over it does), ends the download where the read finds it: the Manager is
// not started on a part of its program, and nothing says the program was loaded.
TEST_P(ImageReadError, EndsTheDownloadWithoutStartingTheManager) {
  const ReadErrorCase& c = GetParam();
  constexpr size_t kSize = 33536;  // 131 full blocks and an empty closing one
  sim::Simulator& sim = ConnectManager(static_cast<uint16_t>(c.firmware));
  WriteImage(c.file, kSize);
  const std::string path = NativePath(std::string(kWorkFolder) + c.file);
  BeginDownload(c.firmware);
  const int write_only = ::open(path.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(write_only, 0);
  int image = -1;
  ASSERT_TRUE(RunDownload([&] {
    const int32_t state = TimerForm->EngineState;
    if (image >= 0 || (state != 133 && state != 141) ||
        TimerForm->DownloadAddress != BlockAt(c.firmware, c.at)) {
      return;
    }
    image = TimerForm->ImageFile;
    switch (c.fault) {
      case Fault::Unreadable:
        ASSERT_EQ(::dup2(write_only, image), image);
        break;
      case Fault::CutBehind:
      case Fault::CutAhead:
        ASSERT_EQ(::truncate(path.c_str(), 5000), 0);
        break;
      case Fault::Grown:
        ASSERT_EQ(::write(write_only, "0123456789", 10), 10);
        break;
    }
  }));
  ::close(write_only);

  ASSERT_GE(image, 0);
  EXPECT_EQ(TimerForm->EngineState, esIdle);
  EXPECT_EQ(Log().front(), "File: C:\\Q-Tor" + std::string(c.file) + " Read Error");
  EXPECT_EQ(LogCount("Program Downloaded OK"), 0);
  EXPECT_EQ(LogCount("Starting Manager") + LogCount("Starting Z7"), 0);
  EXPECT_EQ(StatusForm->Label3.Caption(), "Download Failed");
  int blocks = 0;
  for (const std::string& frame : frames_) {
    EXPECT_EQ(frame.find("start"), std::string::npos);
    blocks += frame.rfind("block", 0) == 0 || frame.rfind("boot ", 0) == 0;
  }
  EXPECT_EQ(blocks, c.blocks_sent);
  EXPECT_FALSE(ManagerRestart->IsVisible());
  EXPECT_EQ(fcntl(image, F_GETFD), -1) << "the image is closed";
  EXPECT_EQ(sim.Manager().Downloads(), 0);
  EXPECT_TRUE(TimerForm->ApdComPort1.Open());
}

INSTANTIATE_TEST_SUITE_P(
    Generations, ImageReadError,
    ::testing::Values(
        ReadErrorCase{"NewGenerationUnreadable", 850, "\\DUVEK.BIN", Fault::Unreadable, 1, 1},
        ReadErrorCase{"NewGenerationCutBehindTheReads", 850, "\\DUVEK.BIN", Fault::CutBehind, 27,
                      27},
        ReadErrorCase{"NewGenerationCutAheadOfTheReads", 850, "\\DUVEK.BIN", Fault::CutAhead, 10,
                      19},
        ReadErrorCase{"NewGenerationGrownAtItsEnd", 850, "\\DUVEK.BIN", Fault::Grown, 131, 131},
        ReadErrorCase{"OldGenerationUnreadable", 150, "\\MGRZ7.BIN", Fault::Unreadable, 1, 1},
        ReadErrorCase{"OldGenerationCutBehindTheReads", 150, "\\MGRZ7.BIN", Fault::CutBehind, 25,
                      25},
        ReadErrorCase{"OldGenerationCutAheadOfTheReads", 150, "\\MGRZ7.BIN", Fault::CutAhead, 10,
                      19},
        ReadErrorCase{"OldGenerationGrownAtItsEnd", 150, "\\MGRZ7.BIN", Fault::Grown, 131, 131}),
    [](const auto& info) { return std::string(info.param.name); });

enum class Hit { Refuse, RefuseFlooded, Lose, Answer };

struct RetryCase {
  const char* name;
  int32_t firmware;
  bool at_stop;  // else at the second block
  Hit hit;
  std::vector<uint8_t> answer;  // Hit::Answer: what comes in place of the device's answer
  std::string line;             // the log line of what is sent
  int sent;                     // how often it is logged
  std::vector<std::string> retries;
};
void PrintTo(const RetryCase& c, std::ostream* os) { *os << c.name; }

class OneBadAnswer : public DownloadTest, public ::testing::WithParamInterface<RetryCase> {};

// One answer refused, lost or odd: what was sent goes again (the same bytes to the
// same address) and the download still delivers the file.
TEST_P(OneBadAnswer, SendsAgainAndDeliversTheImage) {
  const RetryCase& c = GetParam();
  const bool old = c.firmware < 200;
  sim::Simulator& sim = ConnectManager(static_cast<uint16_t>(c.firmware));
  const std::vector<uint8_t> file = WriteImage(old ? "\\MGRZ7.BIN" : "\\DUVEK.BIN", 600);
  const int32_t second_block = (old ? 0x0000 : 0x1200) + 256;
  BeginDownload(c.firmware);

  bool hit = false, answer_due = false;
  ASSERT_TRUE(RunDownload([&] {
    const int32_t state = TimerForm->EngineState;
    if (answer_due) {
      line_->Deliver(c.answer);
      answer_due = false;
    }
    const bool target =
        c.at_stop ? state == 131
                  : state == (old ? 141 : 133) && TimerForm->DownloadAddress == second_block;
    if (hit || !target) return;
    hit = true;
    sim::FaultSet& faults = sim.Faults();
    if (c.hit == Hit::Refuse || c.hit == Hit::RefuseFlooded) faults.corrupt.count = 1;
    if (c.hit == Hit::RefuseFlooded) faults.flood.count = 1;  // 400 bytes over IoBuffer
    if (c.hit == Hit::Lose || c.hit == Hit::Answer) faults.silence.count = 1;
    answer_due = c.hit == Hit::Answer;
  }));

  int sent = 0;
  std::vector<std::string> retries;
  for (const auto& l : log_at_start_) {
    sent += l == c.line;
    if (l.rfind("Comms Retry", 0) == 0) retries.push_back(l);
  }
  EXPECT_TRUE(hit);
  EXPECT_EQ(sent, c.sent);
  EXPECT_EQ(retries, c.retries);
  ExpectCaptured(sim, file);
  EXPECT_EQ(sim.Manager().Downloads(), 1);
}

const std::vector<std::string> kRetry132 = {"Comms Retry    timeout 132"};
const std::vector<std::string> kRetry134 = {"Comms Retry    timeout 134"};
const std::vector<std::string> kRetry142 = {"Comms Retry    timeout 142"};
const char* kSecond = "Sending 256 bytes to 1300";
const char* kBootSecond = "Sending 256 bytes to 100";

INSTANTIATE_TEST_SUITE_P(
    Answers, OneBadAnswer,
    ::testing::Values(
        RetryCase{"StopRefused", 850, true, Hit::Refuse, {}, "Stopping Manager", 2, {}},
        RetryCase{"StopUnanswered", 850, true, Hit::Lose, {}, "Stopping Manager", 2, kRetry132},
        RetryCase{"BlockRefused", 850, false, Hit::Refuse, {}, kSecond, 2, {}},
        RetryCase{"BlockRefusedWithAFloodOverTheData",
                  850,
                  false,
                  Hit::RefuseFlooded,
                  {},
                  kSecond,
                  2,
                  {}},
        RetryCase{"BlockAnswerOnlyItsFirstByteCounts",
                  850,
                  false,
                  Hit::Answer,
                  {0x06, 0x15, 0x15},
                  kSecond,
                  1,
                  {}},
        RetryCase{"BlockUnanswered", 850, false, Hit::Lose, {}, kSecond, 2, kRetry134},
        RetryCase{"BootBlockRefused", 150, false, Hit::Refuse, {}, kBootSecond, 2, kRetry142},
        RetryCase{"BootBlockRefusedWithAFloodOverTheData",
                  150,
                  false,
                  Hit::RefuseFlooded,
                  {},
                  kBootSecond,
                  2,
                  kRetry142},
        RetryCase{"BootBlockAnswerLastByteWrong",
                  150,
                  false,
                  Hit::Answer,
                  {0x06, 0x00, 0x05},
                  kBootSecond,
                  2,
                  kRetry142},
        RetryCase{"BootBlockUnanswered", 150, false, Hit::Lose, {}, kBootSecond, 2, kRetry142}),
    [](const auto& info) { return std::string(info.param.name); });

// A refusal that comes on the tick of the timeout counts twice, and the block still
// goes again on the next tick: the second step back does not land in the pause.
TEST_F(Failures, BootRefusalOnTheTimeoutTickSendsTheBlockAgainAtOnce) {
  sim::Simulator& sim = ConnectManager(150);
  const std::vector<uint8_t> file = WriteImage("\\MGRZ7.BIN", 600);
  BeginDownload(150);
  bool lost = false, refused = false;
  ASSERT_TRUE(RunDownload([&] {
    const int32_t state = TimerForm->EngineState;
    if (state == 141 && TimerForm->DownloadAddress == 0x100 && !lost) {
      sim.Faults().silence.count = 1;
      lost = true;
    }
    if (state == 142 && lost && !refused && TimerForm->WaitTicks == ReplyTimeoutTicks + 1) {
      line_->Deliver(std::vector<uint8_t>{0x15, 0x00, 0x15});
      refused = true;
    }
  }));
  EXPECT_TRUE(refused);
  // The second count logs the state that the first stepped back to.
  const auto timeout =
      std::find(log_at_start_.begin(), log_at_start_.end(), "Comms Retry    timeout 142");
  ASSERT_NE(timeout, log_at_start_.begin());
  EXPECT_EQ(*(timeout - 1), "Comms Retry    timeout 141");
  EXPECT_EQ(ticks_[140], 102);
  ExpectCaptured(sim, file);
}

// No answer of the download resets the failure count. The image that the end of the
// link left open is closed by the next download.
TEST_F(Failures, NineTimeoutsOverOneDownloadEndTheLinkThoughBlocksBetweenWereAcknowledged) {
  sim::Simulator& sim = ConnectManager(850);
  const std::vector<uint8_t> file = WriteImage("\\DUVEK.BIN", 12 * 256);
  BeginDownload(850);
  std::set<int32_t> lost;
  ASSERT_TRUE(RunDownload([&] {
    if (TimerForm->EngineState == 133 && lost.size() < 9 &&
        lost.insert(TimerForm->DownloadAddress).second) {
      sim.Faults().silence.count = 1;
    }
  }));

  EXPECT_EQ(LogCount("Comms Retry    timeout 134"), 9);
  EXPECT_EQ(TimerForm->DownloadAddress, 0x1200 + 8 * 256);
  ASSERT_TRUE(RunUntil([] { return TimerForm->EngineState == esIdle; }));
  ASSERT_EQ(Application->Boxes.size(), 1u);
  EXPECT_EQ(Application->Boxes[0].Text, "Lost Connection");
  EXPECT_TRUE(sim.Manager().ProgramStopped());
  const int left_open = TimerForm->ImageFile;
  EXPECT_NE(fcntl(left_open, F_GETFD), -1);

  TimerForm->ApdComPort1.SetOpen(true);
  TimerForm->RetryCount = 0;
  BeginDownload(850);
  ASSERT_TRUE(RunDownload());
  EXPECT_EQ(TimerForm->EngineState, esManagerStart);
  ExpectCaptured(sim, file);
  EXPECT_EQ(fcntl(left_open, F_GETFD), -1);
}

// Each boot block resets the count, so only a close request ends the refusals.
TEST_F(Failures, BootBlockRefusedOverAndOverIsSentAgainUntilACloseRequest) {
  sim::Simulator& sim = ConnectManager(150);
  WriteImage("\\MGRZ7.BIN", 600);
  BeginDownload(150);
  sim.Faults().corrupt.count = -1;
  ASSERT_TRUE(RunUntil([] { return LogCount("Comms Retry    timeout 142") == 12; }, 2000));
  EXPECT_TRUE(InDownload(TimerForm->EngineState));
  EXPECT_LE(TimerForm->RetryCount, 1);
  EXPECT_GE(LogCount("Sending 256 bytes to 0"), 12);
  EXPECT_TRUE(Application->Boxes.empty());

  TimerForm->CloseRequest = 1;
  ASSERT_TRUE(RunUntil([] { return TimerForm->EngineState == esIdle; }));
  ASSERT_EQ(Application->Boxes.size(), 1u);
  EXPECT_EQ(Application->Boxes[0].Text, "Lost Connection");
  EXPECT_TRUE(sim.Manager().InBootLoader());
}

}  // namespace
