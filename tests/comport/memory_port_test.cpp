// The component with the in-memory line that engine tests use in place of a device.
#include "support/memory_port.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/comms/com_port.h"
#include "platform/os/serial_map.h"

namespace {

// The buffer is one byte longer than asked, so data() points at real storage even for a count of
// zero. The string is cut to what GetBlock reports, so a short read shows up as a short string:
// asking for 20 with 6 bytes left gives 6 characters.
std::string TakeBlock(TApdComPort& port, int count) {
  std::vector<uint8_t> buf(static_cast<size_t>(count) + 1);
  const int n = port.GetBlock(buf.data(), count);
  return std::string(buf.begin(), buf.begin() + n);
}

TEST(ComPortMemoryLine, OpensDeliversAndTakesExactBlocks) {
  TApdComPort port;
  MemoryComDevice* line = AttachMemoryDevice(port);
  int data_calls = 0;
  port.DataListeners.push_back([&] { ++data_calls; });
  port.SetDeviceOverride("/dev/ttyUSB0");
  port.SetOpen(true);
  ASSERT_TRUE(port.Open());
  EXPECT_EQ(line->OpenedPath, "/dev/ttyUSB0");

  line->Deliver("0123456789");
  EXPECT_EQ(data_calls, 1);
  EXPECT_EQ(port.GetInBuffUsed(), 10);
  EXPECT_EQ(TakeBlock(port, 4), "0123");
  EXPECT_EQ(TakeBlock(port, 20), "456789");

  // 1500 bytes overfill the port's input buffer, so the count stops at 1024. The other 476 are not
  // lost: one TakeBlock of 1500 still gets them all.
  line->Deliver(std::string(1500, 'x'));
  EXPECT_EQ(port.GetInBuffUsed(), 1024);
  EXPECT_EQ(TakeBlock(port, 1500).size(), 1500u) << "bytes beyond the buffer follow as it is read";

  const std::vector<uint8_t> frame = {1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<std::vector<uint8_t>> writes;
  line->OnWrite = [&](const std::vector<uint8_t>& bytes) { writes.push_back(bytes); };
  port.PutBlock(frame.data(), static_cast<int>(frame.size()));
  port.PutString("ATZ\r");
  ASSERT_EQ(writes.size(), 2u) << "one write per block";
  EXPECT_EQ(writes[0], frame);
  // WrittenText runs both writes together, so the first 8 characters are the frame and the string
  // starts after them.
  EXPECT_EQ(line->WrittenText().substr(8), "ATZ\r");
}

TEST(ComPortMemoryLine, HeldAndMissingPathsRaiseTheOpenErrors) {
  TApdComPort port;
  MemoryComDevice* line = AttachMemoryDevice(port);
  line->HeldPaths.insert("/dev/ttyS2");
  line->MissingPaths.insert("/dev/ttyS3");
  port.SetDeviceOverride("/dev/ttyS2");
  // A held path and a missing path raise different exception types. The port stays closed after
  // each, so the same object can be pointed at another path and tried again.
  EXPECT_THROW(port.SetOpen(true), EAlreadyOpen);
  EXPECT_FALSE(port.Open());
  port.SetDeviceOverride("/dev/ttyS3");
  EXPECT_THROW(port.SetOpen(true), EBadId);
  EXPECT_FALSE(port.Open());
}

TEST(ComPortMemoryLine, ComNumberResolvesThroughTheSerialMapAndMovesAnOpenPort) {
  TApdComPort port;
  MemoryComDevice* line = AttachMemoryDevice(port);
  port.SetComNumber(3);
  EXPECT_EQ(line->OpenCount, 0) << "a closed port only stores the number";
  port.SetOpen(true);
  EXPECT_EQ(line->OpenedPath, ComPortDevicePath(3));
  port.SetOpen(true);
  port.SetComNumber(3);
  EXPECT_EQ(line->OpenCount, 1) << "already open, same number: nothing";
  // A new number on an open port opens the line a second time, on the new path, and leaves the
  // port open.
  port.SetComNumber(4);
  EXPECT_EQ(line->OpenCount, 2);
  EXPECT_EQ(line->OpenedPath, ComPortDevicePath(4));
  EXPECT_TRUE(port.Open());
  port.SetComNumber(0);  // the modem call: no COM port to move to, the port just closes
  EXPECT_FALSE(port.Open());
  EXPECT_EQ(line->OpenCount, 2);
}

TEST(ComPortMemoryLine, DroppedLineClosesThePortAndTellsTheListeners) {
  TApdComPort port;
  MemoryComDevice* line = AttachMemoryDevice(port);
  int closed_calls = 0;
  port.ClosedListeners.push_back([&] { ++closed_calls; });
  port.SetDeviceOverride("/dev/ttyS0");
  port.SetOpen(true);
  // The three bytes are left unread on purpose: the zero count after the drop shows that pending
  // input goes with the line.
  line->Deliver("abc");
  line->Drop();
  EXPECT_FALSE(port.Open());
  EXPECT_EQ(closed_calls, 1);
  EXPECT_EQ(port.GetInBuffUsed(), 0);
}

}  // namespace
