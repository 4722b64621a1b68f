// Downloads through the old generation's boot loader: the pause after the enter
// frame, the address jump after the first kilobyte, the start and the reconnection.
#include "download_env.h"

namespace {

using OldGeneration = DownloadTest;

TEST_F(OldGeneration, BootLoaderTakesTheImageWithTheJumpAfterTheFirstKilobyte) {
  sim::Simulator& sim = ConnectManager(150);
  const std::vector<uint8_t> file = WriteImage("\\MGRZ7.BIN", 1025);
  const int opens = line_->OpenCount;
  BeginDownload(150);

  bool early_command = false, late_command = false;
  int request_after_start = -1;
  ASSERT_TRUE(RunDownload([&] {
    Form1->BitBtn1Click();  // Start never breaks into a download
    const int32_t state = TimerForm->EngineState;
    if (state == 142 && !early_command) {
      ManagerForm->DownloadProgramtoMAnager1Click();
      early_command = true;
    }
    if (state == 145 && !late_command) {
      request_after_start = TimerForm->DownloadRequest;
      ManagerForm->DownloadProgramtoMAnager1Click();
      late_command = true;
    }
  }));

  EXPECT_EQ(TimerForm->EngineState, esStart);
  EXPECT_EQ(Log(), (std::vector<std::string>{"Program Downloaded OK"}));
  EXPECT_EQ(log_at_start_,
            (std::vector<std::string>{
                "Starting Z7", "Sending 1 bytes to 6000", "Sending 256 bytes to 300",
                "Sending 256 bytes to 200", "Sending 256 bytes to 100",
                "Download Manager Program Command", "Sending 256 bytes to 0", "Stopping Manager",
                "File: C:\\Q-Tor\\MGRZ7.BIN Open", "Opening File: C:\\Q-Tor\\MGRZ7.BIN"}));
  EXPECT_EQ(frames_, (std::vector<std::string>{"enter", "boot 0", "boot 100", "boot 200",
                                               "boot 300", "boot 6000", "boot start"}));
  EXPECT_EQ(sim.Manager().GuardRejects(), 0);
  EXPECT_EQ(sim.Manager().Downloads(), 1);
  ExpectCaptured(sim, file);
  std::vector<uint32_t> addresses;
  for (const auto& [address, block] : sim.Manager().Blocks()) addresses.push_back(address);
  EXPECT_EQ(addresses, (std::vector<uint32_t>{0x0000, 0x0100, 0x0200, 0x0300, 0x6000}));

  // 102 ticks of pause before the first block, 302 of restart wait.
  EXPECT_EQ(ticks_[140], 102);
  EXPECT_EQ(ticks_[145], 302);
  EXPECT_EQ(bars_.front(), 0);
  EXPECT_EQ(bars_.back(), 100);
  EXPECT_FALSE(ManagerRestart->IsVisible());

  // A command during the transfer is dropped at the start; one during the restart
  // wait survives. The link starts again without being closed.
  EXPECT_EQ(request_after_start, 0);
  ASSERT_TRUE(RunToIdlePoll());
  EXPECT_EQ(line_->OpenCount, opens);
  EXPECT_EQ(TimerForm->DownloadRequest, 1);
  EXPECT_TRUE(Application->Boxes.empty());
}

}  // namespace
