// Firmware download: the Manager's program frames and the old generation's boot loader.
#include <gtest/gtest.h>

#include "sim/simulator.h"
#include "simulator/sim_test_util.h"

namespace {

using namespace simtest;

// Builds in the caller's buffer and returns a copy of its 264 bytes: 6 of header, 256 of data, 2
// of CRC. The data is whatever the last FillBlock left in io, so fill first. The address goes in
// low byte first, 0x1200 as 0x00 then 0x12.
Bytes ProgramFrame(uint8_t* io, uint8_t o2, uint16_t address, uint8_t o5) {
  BuildProgramFrame(io, 0, o2, static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8),
                    o5);
  return Bytes(io, io + 264);
}

// Data starts at byte 6, behind the header. Values wrap at 256, so seed 100 ends in 355 - 256 =
// 99.
void FillBlock(uint8_t* io, uint8_t seed) {
  for (int k = 0; k < 256; ++k) io[6 + k] = static_cast<uint8_t>(seed + k);
}

TEST(SimDownload, ProgramFramesStopBlocksStartRestart) {
  sim::SimConfig config;
  config.manager.firmware = 900;
  config.manager.application = 230;
  config.manager.restart_ms = 20000;
  sim::Simulator s(config);
  uint8_t io[kIoBufferSize] = {};
  // The stop address depends on the firmware. A refusal is still a three-byte answer, unlike the
  // silence that follows a good stop.
  const Bytes refused = Exchange(s, ProgramFrame(io, 1, 0x5000, 2), 0);
  ASSERT_EQ(refused.size(), 3u);
  EXPECT_FALSE(ProgramAnswerAccepted(IoBuffer(refused).bytes)) << "stop at the wrong address";
  EXPECT_FALSE(s.Manager().ProgramStopped());

  const Bytes stop = Exchange(s, ProgramFrame(io, 1, ProgramStopAddress(900), 2), 0);
  EXPECT_TRUE(ProgramAnswerAccepted(IoBuffer(stop).bytes));
  EXPECT_TRUE(s.Manager().ProgramStopped());
  EXPECT_TRUE(Exchange(s, MemoryRequest(addrMgrInfo), 0).empty()) << "stopped: no tables";

  FillBlock(io, 0);
  EXPECT_TRUE(ProgramAnswerAccepted(IoBuffer(Exchange(s, ProgramFrame(io, 1, 0x1200, 0))).bytes));
  FillBlock(io, 100);
  Bytes bad = ProgramFrame(io, 1, 0x1300, 0);
  // Byte 262 is the first CRC byte. The refused block must leave nothing behind: after the good
  // repeat there are two blocks, not three.
  bad[262] ^= 0xFF;
  EXPECT_FALSE(ProgramAnswerAccepted(IoBuffer(Exchange(s, bad)).bytes)) << "bad CRC refused";
  EXPECT_TRUE(ProgramAnswerAccepted(IoBuffer(Exchange(s, ProgramFrame(io, 1, 0x1300, 0))).bytes));
  ASSERT_EQ(s.Manager().Blocks().size(), 2u);
  const std::vector<uint8_t> image = s.Manager().Image();
  ASSERT_EQ(image.size(), 512u);
  // The image joins the blocks in address order, so index 256 is the first byte of the block at
  // 0x1300.
  EXPECT_EQ(image[0], 0);
  EXPECT_EQ(image[256], 100);
  EXPECT_EQ(image[511], static_cast<uint8_t>(100 + 255));

  const Bytes start = Exchange(s, ProgramFrame(io, 2, 0x9000, 2), 0);
  EXPECT_TRUE(ProgramAnswerAccepted(IoBuffer(start).bytes));
  EXPECT_TRUE(s.Manager().Restarting());
  // 19000 ms is still inside the 20000 ms restart; the further 1100 ms end it.
  s.Advance(19000);
  EXPECT_TRUE(Exchange(s, MemoryRequest(addrMgrInfo), 0).empty()) << "silent while restarting";
  s.Advance(1100);
  const IoBuffer info = ReadTable(s, addrMgrInfo);
  EXPECT_EQ(info.Word(0), 900);
  // One above the configured 230: the finished download raises the application version.
  EXPECT_EQ(info.Word(2), 231) << "the new program's version";
  EXPECT_EQ(s.Manager().Downloads(), 1);
}

TEST(SimDownload, BlockBeforeStopIsRefused) {
  sim::Simulator s;
  uint8_t io[kIoBufferSize] = {};
  EXPECT_FALSE(ProgramAnswerAccepted(IoBuffer(Exchange(s, ProgramFrame(io, 1, 0x1200, 0))).bytes));
}

TEST(SimDownload, BootLoaderOfTheOldGeneration) {
  sim::SimConfig config;
  config.manager.firmware = 150;
  config.manager.erase_ms = 2000;
  config.manager.restart_ms = 5000;
  config.manager.firmware_after_download = 160;
  sim::Simulator s(config);
  uint8_t enter[8];
  uint8_t io[kIoBufferSize] = {};

  BuildBootEnter(enter, 0x01020304);
  EXPECT_TRUE(Exchange(s, Bytes(enter, enter + 8)).empty());
  EXPECT_EQ(s.Manager().GuardRejects(), 1);
  EXPECT_FALSE(s.Manager().InBootLoader()) << "a wrong guard code does not enter";

  BuildBootEnter(enter, BootGuardCode());
  EXPECT_TRUE(Exchange(s, Bytes(enter, enter + 8), 0).empty()) << "enter download: no answer";
  EXPECT_TRUE(s.Manager().InBootLoader());
  FillBlock(io, 1);
  BuildBootBlock(io, 0x0000);
  // The erase takes 2000 ms. This block arrives during it and is lost, so after the second 1000 ms
  // the same bytes are sent again and only then acknowledged.
  EXPECT_TRUE(Exchange(s, Bytes(io, io + 264), 1000).empty()) << "deaf while erasing";
  s.Advance(1000);
  const Bytes ack = Exchange(s, Bytes(io, io + 264));
  EXPECT_TRUE(BootBlockAnswerAccepted(IoBuffer(ack).bytes));
  EXPECT_EQ(ack, (Bytes{0x06, 0x00, 0x06}));
  FillBlock(io, 2);
  BuildBootBlock(io, 0x6000);
  std::swap(io[262], io[263]);  // the program frame's CRC order: wrong here
  EXPECT_FALSE(BootBlockAnswerAccepted(IoBuffer(Exchange(s, Bytes(io, io + 264))).bytes));
  // Building again over the same data puts the CRC bytes back in the order the boot loader wants.
  BuildBootBlock(io, 0x6000);
  EXPECT_TRUE(BootBlockAnswerAccepted(IoBuffer(Exchange(s, Bytes(io, io + 264))).bytes));
  EXPECT_EQ(s.Manager().Blocks().count(0x6000), 1u);
  // The blocks lie at 0x0000 and 0x6000, yet the image is only 2 * 256 bytes: the gap between them
  // is not filled.
  EXPECT_EQ(s.Manager().Image().size(), 512u);

  BuildBootStart(io);
  // 4000 ms is short of the 5000 ms restart; the 2000 ms that follow carry it past the end.
  EXPECT_TRUE(Exchange(s, Bytes(io, io + 8), 4000).empty()) << "start: no answer, restart";
  s.Advance(2000);
  EXPECT_EQ(ReadTable(s, addrMgrInfo).Word(0), 160);
}

TEST(SimDownload, NewGenerationIgnoresBootFramesAndOldIgnoresProgramFrames) {
  sim::Simulator fresh;  // firmware 8.50
  uint8_t enter[8];
  BuildBootEnter(enter, BootGuardCode());
  // The guard code is the right one here, so only the firmware generation can be the reason for
  // not entering.
  Exchange(fresh, Bytes(enter, enter + 8));
  EXPECT_FALSE(fresh.Manager().InBootLoader());
  sim::SimConfig config;
  config.manager.firmware = 150;
  sim::Simulator old(config);
  uint8_t io[kIoBufferSize] = {};
  EXPECT_TRUE(Exchange(old, ProgramFrame(io, 1, 0x9000, 2)).empty());
}

}  // namespace
