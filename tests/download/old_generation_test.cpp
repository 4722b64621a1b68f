// Downloads through the old generation's boot loader: the pause after the enter
// frame, the address jump after the first kilobyte, the start and the reconnection.
#include <fcntl.h>
#include <unistd.h>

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

// The largest image that the boot loader's 32-bit addresses hold: 4 GiB less the gap
// of the jump, less a block for the closing one (a sparse file). Sixteen million
// blocks do not go through a test, so the transfer is moved on twice by hand, over
// the sign bit of the address and to the image's last blocks; the rest is the
// engine's own: the frames carry the full addresses and the Manager gets the file's
// bytes there.
TEST_F(OldGeneration, LargestBootImageGoesUpToTheThirtyTwoBitWrap) {
  constexpr int64_t kSize = 0xFFFFA3FF;
  sim::Simulator& sim = ConnectManager(150);
  WriteImage("\\MGRZ7.BIN", 0);
  const std::string path = NativePath(std::string(kWorkFolder) + "\\MGRZ7.BIN");
  const int out = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(out, 0);
  ASSERT_EQ(::ftruncate(out, kSize), 0);
  auto bytes_at = [](int64_t offset, size_t n) {
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i)
      b[i] = static_cast<uint8_t>((offset + i) * 7 + (offset + i) / 256);
    return b;
  };
  // Distinct bytes where the blocks are read; the rest of the file reads as zeros.
  struct Piece {
    int64_t offset;
    size_t size;
  };
  auto offset_of = [](uint32_t address) { return int64_t{0x400} + (address - 0x6000); };
  const Piece pieces[] = {
      {0, 0x500},
      {offset_of(0x7FFFFE00), 0x300},
      {offset_of(0xFFFFFD00), static_cast<size_t>(kSize - offset_of(0xFFFFFD00))}};
  for (const Piece& p : pieces) {
    const std::vector<uint8_t> b = bytes_at(p.offset, p.size);
    ASSERT_EQ(::pwrite(out, b.data(), b.size(), p.offset), static_cast<ssize_t>(b.size()));
  }
  ::close(out);

  BeginDownload(150);
  const std::map<uint32_t, uint32_t> jumps = {{0x6100, 0x7FFFFE00}, {0x80000100, 0xFFFFFD00}};
  ASSERT_TRUE(RunDownload([&] {
    if (TimerForm->EngineState != 141) return;
    const auto jump = jumps.find(static_cast<uint32_t>(TimerForm->DownloadAddress));
    if (jump == jumps.end()) return;
    const int64_t offset = offset_of(jump->second);
    ASSERT_EQ(::lseek(TimerForm->ImageFile, offset, SEEK_SET), offset);
    TimerForm->ImageBytesRead = offset;
    TimerForm->DownloadAddress = static_cast<int32_t>(jump->second);
  }));

  EXPECT_EQ(TimerForm->EngineState, esStart);
  EXPECT_EQ(Log(), (std::vector<std::string>{"Program Downloaded OK"}));
  EXPECT_EQ(frames_, (std::vector<std::string>{"enter", "boot 0", "boot 100", "boot 200",
                                               "boot 300", "boot 6000", "boot 7FFFFE00",
                                               "boot 7FFFFF00", "boot 80000000", "boot FFFFFD00",
                                               "boot FFFFFE00", "boot FFFFFF00", "boot start"}));
  EXPECT_EQ(SendingLines().back(), "Sending 255 bytes to FFFFFF00");
  EXPECT_EQ(sim.Manager().Downloads(), 1);
  for (const auto& [address, block] : sim.Manager().Blocks()) {
    SCOPED_TRACE(Format("block %X", address));
    const int64_t offset = address < 0x400 ? address : offset_of(address);
    const size_t n = static_cast<size_t>(std::min<int64_t>(256, kSize - offset));
    const std::vector<uint8_t> expected = bytes_at(offset, n);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), block.begin()));
  }
}

}  // namespace
