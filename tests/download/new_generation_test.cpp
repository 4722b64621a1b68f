// Downloads through the Manager's program frames: the image choice, blocks and
// their sizes, the restart window and the new session on the same link.
#include "download_env.h"

namespace {

using NewGeneration = DownloadTest;

const std::vector<std::string> kCommand = {"Download Manager Program Command"};

TEST_F(NewGeneration, DownloadFromThePollReplacesTheProgramAndStartsTheSessionAgain) {
  sim::Simulator& sim = ConnectManager(850);
  const std::vector<uint8_t> file = WriteImage("\\DUVEK.BIN", 700);
  StartSession();
  const int opens = line_->OpenCount;
  ManagerForm->DownloadProgramtoMAnager1Click();  // while polling: the request alone
  EXPECT_EQ(TimerForm->EngineState, esManagerPoll);
  Tick();
  ASSERT_EQ(TimerForm->EngineState, esDownload);

  bool commanded_again = false, shown_at_zero = false, shot = false;
  ASSERT_TRUE(RunDownload([&] {
    Form1->BitBtn1Click();  // Start never breaks into a download
    const int32_t state = TimerForm->EngineState;
    if (state == 134 && !commanded_again) {
      ManagerForm->DownloadProgramtoMAnager1Click();
      commanded_again = true;
    }
    if (state == 136 && ticks_[136] == 0)
      shown_at_zero = ManagerRestart->IsVisible() && ManagerRestart->ProgressBar1.Position() == 0;
    if (state == 136 && ManagerRestart->ProgressBar1.Position() == 50 && !shot) {
      Screenshot(*ManagerRestart, "manager_restart_download");
      shot = true;
    }
  }));

  EXPECT_EQ(TimerForm->EngineState, esManagerStart);
  EXPECT_EQ(Log(), (std::vector<std::string>{"Program Downloaded OK"}));
  EXPECT_EQ(
      log_at_start_,
      (std::vector<std::string>{
          "Starting Manager", "Sending 188 bytes to 1400", "Sending 256 bytes to 1300", kCommand[0],
          "Sending 256 bytes to 1200", "Stopping Manager", "File: C:\\Q-Tor\\DUVEK.BIN Open",
          "Opening File: C:\\Q-Tor\\DUVEK.BIN", kCommand[0]}));
  EXPECT_EQ(frames_, (std::vector<std::string>{"stop 9000", "block 1200", "block 1300",
                                               "block 1400", "start 9000"}));
  ExpectCaptured(sim, file);
  EXPECT_EQ(sim.Manager().Downloads(), 1);

  // The restart window: 301 ticks, the bar from 0 to 100, hidden at the end.
  EXPECT_TRUE(shown_at_zero);
  EXPECT_TRUE(shot);
  EXPECT_EQ(ticks_[136], 301);
  ASSERT_EQ(bars_.size(), 301u);
  EXPECT_EQ(bars_.front(), 0);
  EXPECT_EQ(bars_.back(), 100);
  EXPECT_TRUE(std::is_sorted(bars_.begin(), bars_.end()));
  EXPECT_FALSE(ManagerRestart->IsVisible());

  // The session starts again on the open link, reads the new program's version, and
  // its first poll takes up the command given during the transfer.
  ASSERT_TRUE(RunToIdlePoll());
  EXPECT_EQ(line_->OpenCount, opens);
  EXPECT_EQ(TimerForm->ApplicationVersion, 221);
  EXPECT_EQ(TimerForm->DownloadRequest, 1);
  Tick();
  EXPECT_EQ(TimerForm->EngineState, esDownload);
}

struct ChoiceCase {
  const char* name;
  int32_t firmware;
  int protocol;  // Setup's "Session Protocol " item
  const char* file;
  std::vector<std::string> frames;
};
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class ImageChoice : public DownloadTest, public ::testing::WithParamInterface<ChoiceCase> {};

// Every image present, each of another length: only the right one gives these frames.
TEST_P(ImageChoice, TheVersionChoosesFileAddressesAndTransfer) {
  const ChoiceCase& c = GetParam();
  sim::Simulator& sim = ConnectManager(static_cast<uint16_t>(c.firmware));
  for (const char* other : {"\\VLTMGR.CIM", "\\OXUMGR.BIN", "\\MGRKXS1.BIN", "\\DUVEK.BIN",
                            "\\OXU.BIN", "\\DUVEK1.BIN", "\\MGRZ7.BIN"}) {
    WriteImage(other, 600);
  }
  const std::vector<uint8_t> file = WriteImage(c.file, 300);
  SetupForm->RadioGroup4.SetItemIndex(c.protocol);
  BeginDownload(c.firmware);
  ASSERT_TRUE(RunDownload());

  EXPECT_EQ(frames_, c.frames);
  EXPECT_EQ(log_at_start_.back(), std::string("Opening File: C:\\Q-Tor") + c.file);
  EXPECT_EQ(TimerForm->ImagePath, std::string("C:\\Q-Tor") + c.file);
  ExpectCaptured(sim, file);
  EXPECT_EQ(sim.Manager().Downloads(), 1);
  EXPECT_EQ(TimerForm->EngineState, c.firmware < 200 ? esStart : esManagerStart);
}

const std::vector<std::string> kBoot = {"enter", "boot 0", "boot 100", "boot start"};

// The frames of a two-block image in the new generations.
std::vector<std::string> TwoBlocks(int stop, int first) {
  return {Format("stop %04X", stop), Format("block %04X", first), Format("block %04X", first + 256),
          Format("start %04X", stop)};
}

INSTANTIATE_TEST_SUITE_P(
    Versions, ImageChoice,
    ::testing::Values(
        ChoiceCase{"Version500", 500, 0, "\\VLTMGR.CIM", TwoBlocks(0x5000, 0x8000)},
        ChoiceCase{"Version650", 650, 0, "\\OXUMGR.BIN", TwoBlocks(0x9000, 0x4000)},
        ChoiceCase{"Version799", 799, 0, "\\MGRKXS1.BIN", TwoBlocks(0x9000, 0x4000)},
        ChoiceCase{"Version850FirstProtocol", 850, 0, "\\DUVEK.BIN", TwoBlocks(0x9000, 0x1200)},
        ChoiceCase{"Version850SecondProtocol", 850, 1, "\\OXU.BIN", TwoBlocks(0x9000, 0x1200)},
        ChoiceCase{"Version998", 998, 1, "\\DUVEK1.BIN", TwoBlocks(0x9000, 0x1200)},
        ChoiceCase{"Version199OldGeneration", 199, 0, "\\MGRZ7.BIN", kBoot},
        ChoiceCase{"Version0OldGeneration", 0, 0, "\\MGRZ7.BIN", kBoot}),
    [](const auto& info) { return std::string(info.param.name); });

struct SizeCase {
  const char* name;
  size_t size;
  std::vector<std::string> sending;  // oldest first
  int32_t next_address;
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class ImageSize : public DownloadTest, public ::testing::WithParamInterface<SizeCase> {};

// The transfer ends with the first block of fewer than 256 bytes, which is sent too.
TEST_P(ImageSize, FullBlocksAreFollowedByOneShortBlock) {
  const SizeCase& c = GetParam();
  sim::Simulator& sim = ConnectManager(850);
  const std::vector<uint8_t> file = WriteImage("\\DUVEK.BIN", c.size);
  BeginDownload(850);
  ASSERT_TRUE(RunDownload());

  EXPECT_EQ(SendingLines(), c.sending);
  EXPECT_EQ(frames_.size(), c.sending.size() + 2);  // with the stop and the start
  EXPECT_EQ(TimerForm->DownloadAddress, c.next_address);
  ExpectCaptured(sim, file);
  EXPECT_EQ(TimerForm->EngineState, esManagerStart);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ImageSize,
    ::testing::Values(SizeCase{"ShortOnlyBlock", 255, {"Sending 255 bytes to 1200"}, 0x1300},
                      SizeCase{"ExactlyOneBlock",
                               256,
                               {"Sending 256 bytes to 1200", "Sending 0 bytes to 1300"},
                               0x1400},
                      SizeCase{"ExactlyTwoBlocks",
                               512,
                               {"Sending 256 bytes to 1200", "Sending 256 bytes to 1300",
                                "Sending 0 bytes to 1400"},
                               0x1500},
                      SizeCase{"ShortLastBlock",
                               700,
                               {"Sending 256 bytes to 1200", "Sending 256 bytes to 1300",
                                "Sending 188 bytes to 1400"},
                               0x1500}),
    [](const auto& info) { return std::string(info.param.name); });

struct LargestCase {
  const char* name;
  int32_t firmware;
  const char* file;
  int32_t first_block;
};
void PrintTo(const LargestCase& c, std::ostream* os) { *os << c.name; }

class LargestImage : public DownloadTest, public ::testing::WithParamInterface<LargestCase> {};

// The largest image whose blocks stay below the 16-bit address wrap: its closing
// short block goes to FF00, and the Manager holds the whole file, no block twice.
TEST_P(LargestImage, IsDeliveredWholeUpToTheAddressWrap) {
  const LargestCase& c = GetParam();
  const size_t size = 0x10000 - c.first_block - 1;
  sim::Simulator& sim = ConnectManager(static_cast<uint16_t>(c.firmware));
  const std::vector<uint8_t> file = WriteImage(c.file, size);
  BeginDownload(c.firmware);
  ASSERT_TRUE(RunDownload());

  EXPECT_EQ(TimerForm->EngineState, esManagerStart);
  EXPECT_EQ(Log(), (std::vector<std::string>{"Program Downloaded OK"}));
  const std::vector<std::string> sending = SendingLines();
  ASSERT_EQ(sending.size(), size / 256 + 1);
  EXPECT_EQ(sending.back(), "Sending 255 bytes to FF00");
  const auto& blocks = sim.Manager().Blocks();
  ASSERT_EQ(blocks.size(), sending.size());
  EXPECT_EQ(blocks.begin()->first, static_cast<uint32_t>(c.first_block));
  EXPECT_EQ(blocks.rbegin()->first, 0xFF00u);
  const std::vector<uint8_t> image = sim.Manager().Image();
  ASSERT_GE(image.size(), size);
  EXPECT_TRUE(std::equal(file.begin(), file.end(), image.begin())) << "byte for byte";
  EXPECT_EQ(sim.Manager().Downloads(), 1);
}

INSTANTIATE_TEST_SUITE_P(FirstBlocks, LargestImage,
                         ::testing::Values(LargestCase{"From8000", 500, "\\VLTMGR.CIM", 0x8000},
                                           LargestCase{"From4000", 650, "\\OXUMGR.BIN", 0x4000},
                                           LargestCase{"From1200", 850, "\\DUVEK.BIN", 0x1200}),
                         [](const auto& info) { return std::string(info.param.name); });

// After "No program loaded in Manager" the engine is idle with the link open and the
// timer off: the menu command starts the download at once.
TEST_F(NewGeneration, MenuCommandAfterTheNoProgramReportDownloadsAtOnce) {
  sim::Simulator& sim = ConnectManager(650, 0);
  const std::vector<uint8_t> file = WriteImage("\\OXUMGR.BIN", 600);
  TimerForm->EngineState = esManagerStart;
  ASSERT_TRUE(RunUntil([] { return TimerForm->EngineState == esIdle; }));
  ASSERT_EQ(Application->Boxes.size(), 1u);
  EXPECT_EQ(Application->Boxes[0].Text, "No program loaded in Manager");
  EXPECT_FALSE(TimerForm->Timer1.Enabled());

  ManagerForm->DownloadProgramtoMAnager1Click();
  EXPECT_EQ(TimerForm->EngineState, esDownload);
  EXPECT_TRUE(TimerForm->Timer1.Enabled());
  TimerForm->Timer1.SetEnabled(false);  // ticked by hand from here
  ASSERT_TRUE(RunDownload());

  ExpectCaptured(sim, file);
  ASSERT_TRUE(RunToIdlePoll());
  EXPECT_EQ(TimerForm->ApplicationVersion, 1);
  EXPECT_EQ(Application->Boxes.size(), 1u);
}

}  // namespace
