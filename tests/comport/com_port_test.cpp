// The serial port component over the real QSerialPort device, on pseudo-terminals.
#include "platform/comms/com_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/registry.h"
#include "platform/os/serial_map.h"
#include "pty_line.h"
#include "support/app_env.h"
#include "support/pty_far_end.h"

namespace {

std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::string TakeBlock(TApdComPort& port, int count) {
  std::vector<uint8_t> buf(static_cast<size_t>(count) + 16, 0xEE);
  const int n = port.GetBlock(buf.data(), count);
  return std::string(buf.begin(), buf.begin() + std::max(n, 0));
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// For the calling thread only, lowers the capabilities that let root pass a device's
// permissions and a terminal's exclusive mode, so that a test run as root meets what a
// user meets. Does nothing for a user who has none.
class AsPlainUser {
 public:
  AsPlainUser() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    saved_ok_ = ::syscall(SYS_capget, &header, saved_) == 0;
    if (!saved_ok_) return;
    __user_cap_data_struct lowered[2];
    std::memcpy(lowered, saved_, sizeof saved_);
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER, CAP_SYS_ADMIN}) {
      lowered[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
    }
    ::syscall(SYS_capset, &header, lowered);
  }
  ~AsPlainUser() {
    if (!saved_ok_) return;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    ::syscall(SYS_capset, &header, saved_);
  }
  AsPlainUser(const AsPlainUser&) = delete;
  AsPlainUser& operator=(const AsPlainUser&) = delete;

 private:
  __user_cap_data_struct saved_[2]{};
  bool saved_ok_ = false;
};

// More 1024-byte blocks than a pseudo-terminal holds when its far end reads nothing.
constexpr int kBlocksBeyondThePty = 512;

class ComPortOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(line_.Valid()) << "no pseudo-terminal";
    port_.SetDeviceOverride(line_.SlavePath());
  }
  void OpenPort() {
    port_.SetOpen(true);
    ASSERT_TRUE(port_.Open());
  }
  PtyLine line_;
  TApdComPort port_;
};

TEST(ComPortPath, UnmappedComNumberFallsBackToTtyS) {
  TApdComPort port;
  port.SetComNumber(250);
  EXPECT_EQ(port.DevicePath(), "/dev/ttyS249");
  port.SetDeviceOverride("/dev/ttyUSB7");
  EXPECT_EQ(port.DevicePath(), "/dev/ttyUSB7");
  port.SetDeviceOverride("");
  EXPECT_EQ(port.DevicePath(), "/dev/ttyS249");
}

TEST(ComPortClosed, CallsDoNothingAndCountZero) {
  TApdComPort port;
  port.SetDeviceOverride("/dev/null");
  EXPECT_FALSE(port.Open());
  uint8_t buf[8] = {};
  EXPECT_EQ(port.GetInBuffUsed(), 0);
  EXPECT_EQ(port.GetOutBuffUsed(), 0);
  EXPECT_EQ(port.GetBlock(buf, 8), 0);
  port.PutString("ignored");
  port.FlushInBuffer();
  port.FlushOutBuffer();
  EXPECT_FALSE(port.CarrierDetect());
  port.SetOpen(false);
  EXPECT_FALSE(port.Open());
}

TEST_F(ComPortOnPty, BytesTravelBothWaysUnchanged) {
  OpenPort();
  EXPECT_EQ(port_.Baud(), 9600);
  // Carriage returns, line feeds, XON/XOFF and control characters pass as they are: raw
  // 8-bit line, no flow control.
  const std::string inbound("AB\r\n\x11\x13\x03\x00\xff", 9);
  line_.Send(inbound);
  ASSERT_TRUE(WaitFor([&] { return port_.GetInBuffUsed() == 9; }));
  EXPECT_EQ(TakeBlock(port_, 9), inbound);
  EXPECT_EQ(port_.GetInBuffUsed(), 0);

  port_.PutString("ATZ\r");
  const std::vector<uint8_t> frame = {0x02, 0x00, 0x0D, 0x0A, 0x11, 0x13, 0xFF, 0x80};
  port_.PutBlock(frame.data(), static_cast<int>(frame.size()));
  EXPECT_EQ(line_.Receive(12), "ATZ\r" + Text(frame));
  EXPECT_TRUE(WaitFor([&] { return port_.GetOutBuffUsed() == 0; }));
  EXPECT_TRUE(port_.CarrierDetect()) << "a pseudo-terminal has no carrier line";
}

TEST_F(ComPortOnPty, InputWaitingBeforeTheOpenIsDiscarded) {
  line_.Send("stale");
  OpenPort();
  line_.Drain(20);  // the terminal's echo of the stale bytes before the port set it raw
  line_.Send("fresh");
  ASSERT_TRUE(WaitFor([&] { return port_.GetInBuffUsed() == 5; }));
  EXPECT_EQ(TakeBlock(port_, 5), "fresh");
}

TEST_F(ComPortOnPty, CountIsCurrentWithoutAnEventLoop) {
  OpenPort();
  line_.Send("12345");
  // No event loop runs here: the count alone must bring the bytes in.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (port_.GetInBuffUsed() < 5 && std::chrono::steady_clock::now() < deadline) {
  }
  EXPECT_EQ(port_.GetInBuffUsed(), 5);
}

TEST_F(ComPortOnPty, InputCountCapsAtTheBufferSizeAndTheRestFollows) {
  OpenPort();
  const std::vector<uint8_t> sent = Pattern(3000);
  line_.Send(sent);
  ASSERT_TRUE(WaitFor([&] { return port_.GetInBuffUsed() == 1024; }));
  EXPECT_FALSE(WaitFor([&] { return port_.GetInBuffUsed() > 1024; }, 50));

  std::string got = TakeBlock(port_, 1000);
  ASSERT_EQ(got.size(), 1000u);
  ASSERT_TRUE(WaitFor([&] { return port_.GetInBuffUsed() == 1024; }));
  got += TakeBlock(port_, 1024);
  ASSERT_TRUE(WaitFor([&] { return port_.GetInBuffUsed() == 976; }));
  got += TakeBlock(port_, 976);
  EXPECT_EQ(got, Text(sent));
  EXPECT_EQ(port_.GetInBuffUsed(), 0);
}

TEST_F(ComPortOnPty, GetBlockTakesExactlyTheNumberAsked) {
  OpenPort();
  line_.Send("0123456789");
  ASSERT_TRUE(WaitFor([&] { return port_.GetInBuffUsed() == 10; }));
  EXPECT_EQ(TakeBlock(port_, 4), "0123");
  EXPECT_EQ(port_.GetInBuffUsed(), 6);
  EXPECT_EQ(TakeBlock(port_, 20), "456789") << "fewer only when fewer wait";
  EXPECT_EQ(TakeBlock(port_, 3), "");
}

TEST_F(ComPortOnPty, GetBlockLargerThanTheBufferReadsOnFromTheKernel) {
  OpenPort();
  const std::vector<uint8_t> sent = Pattern(1500, 7);
  line_.Send(sent);
  ASSERT_TRUE(WaitFor([&] { return port_.GetInBuffUsed() == 1024; }));
  EXPECT_EQ(TakeBlock(port_, 1500), Text(sent));
}

TEST_F(ComPortOnPty, FlushInBufferDiscardsTheBufferAndTheKernelsBytes) {
  OpenPort();
  line_.Send(Pattern(3000));
  ASSERT_TRUE(WaitFor([&] { return port_.GetInBuffUsed() == 1024; }));
  port_.FlushInBuffer();
  EXPECT_EQ(port_.GetInBuffUsed(), 0);
  EXPECT_FALSE(WaitFor([&] { return port_.GetInBuffUsed() > 0; }, 50));
  line_.Send("next");
  ASSERT_TRUE(WaitFor([&] { return port_.GetInBuffUsed() == 4; }));
  EXPECT_EQ(TakeBlock(port_, 4), "next");
}

TEST_F(ComPortOnPty, OutputCountShowsUnsentBytesAndFlushOutBufferDiscardsThem) {
  OpenPort();
  // The far end reads nothing, so the kernel fills up and the rest stays counted.
  const std::vector<uint8_t> block = Pattern(1024);
  for (int i = 0; i < kBlocksBeyondThePty; ++i) port_.PutBlock(block.data(), 1024);
  ASSERT_GT(port_.GetOutBuffUsed(), 0);
  // Reading at the far end lets the count fall to zero, without the port blocking.
  std::string received;
  ASSERT_TRUE(WaitFor(
      [&] {
        received += line_.Drain();
        return port_.GetOutBuffUsed() == 0;
      },
      10000));
  received += line_.Drain(20);
  EXPECT_EQ(received.size(), static_cast<size_t>(kBlocksBeyondThePty) * 1024);

  for (int i = 0; i < kBlocksBeyondThePty; ++i) port_.PutBlock(block.data(), 1024);
  ASSERT_GT(port_.GetOutBuffUsed(), 0);
  port_.FlushOutBuffer();
  EXPECT_EQ(port_.GetOutBuffUsed(), 0);
}

TEST_F(ComPortOnPty, DataListenersHearOfArrivingBytesFromTheEventLoop) {
  OpenPort();
  int calls = 0;
  std::string seen;
  port_.DataListeners.push_back([&] {
    ++calls;
    seen += TakeBlock(port_, port_.GetInBuffUsed());
  });
  line_.Send("RING\r\n");
  ASSERT_TRUE(WaitFor([&] { return seen.size() == 6; }));
  EXPECT_EQ(seen, "RING\r\n");
  EXPECT_GE(calls, 1);
  // After a full buffer was read, later bytes are reported again.
  line_.Send(Pattern(1500));
  ASSERT_TRUE(WaitFor([&] { return seen.size() == 6 + 1500; }));
  line_.Send("OK");
  ASSERT_TRUE(WaitFor([&] { return seen.size() == 6 + 1500 + 2; }));
}

TEST_F(ComPortOnPty, SecondPortOnTheSameDeviceIsAlreadyOpen) {
  OpenPort();
  TApdComPort second;
  second.SetDeviceOverride(line_.SlavePath());
  EXPECT_THROW(second.SetOpen(true), EAlreadyOpen);
  EXPECT_FALSE(second.Open());

  // The same device under another name (as /dev/serial/by-id names an adapter).
  const auto dir = std::filesystem::temp_directory_path() /
                   ("velto-comport-" + std::to_string(::getpid()) + "-" +
                    std::filesystem::path(line_.SlavePath()).filename().string());
  std::filesystem::create_directories(dir);
  const auto alias = dir / "usb-FTDI_FT232R_USB_UART-if00-port0";
  std::filesystem::create_symlink(line_.SlavePath(), alias);
  TApdComPort by_alias;
  by_alias.SetDeviceOverride(alias.string());
  EXPECT_THROW(by_alias.SetOpen(true), EAlreadyOpen);

  line_.Send("still mine");
  EXPECT_TRUE(WaitFor([&] { return port_.GetInBuffUsed() == 10; }));

  port_.SetOpen(false);
  by_alias.SetOpen(true);  // free again once the first port closed it
  EXPECT_TRUE(by_alias.Open());
  by_alias.PutString("via alias");
  EXPECT_EQ(line_.Receive(9), "via alias");
  by_alias.SetOpen(false);
  std::filesystem::remove_all(dir);
}

TEST_F(ComPortOnPty, DeviceHeldExclusivelyByAnotherProgramIsAlreadyOpen) {
  const int other = ::open(line_.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::ioctl(other, TIOCEXCL), 0);
  {
    AsPlainUser plain;
    EXPECT_THROW(port_.SetOpen(true), EAlreadyOpen);
  }
  EXPECT_FALSE(port_.Open());
  ::ioctl(other, TIOCNXCL);
  ::close(other);
  AsPlainUser plain;
  port_.SetOpen(true);
  EXPECT_TRUE(port_.Open());
}

TEST_F(ComPortOnPty, NoPermissionIsAPlainExceptionNamingTheDeviceAndItsGroup) {
  ASSERT_EQ(::chmod(line_.SlavePath().c_str(), 0), 0);
  std::string message;
  {
    AsPlainUser plain;
    try {
      port_.SetOpen(true);
    } catch (const EAlreadyOpen& e) {
      FAIL() << "taken for a held port: " << e.what();
    } catch (const EBadId& e) {
      FAIL() << "taken for a missing port: " << e.what();
    } catch (const Exception& e) {
      message = e.Message();
    }
  }
  EXPECT_FALSE(port_.Open());
  EXPECT_TRUE(Contains(message, line_.SlavePath())) << message;
  EXPECT_TRUE(Contains(message, "group")) << message;
  EXPECT_TRUE(Contains(message, "dialout")) << message;
}

TEST(ComPortMissing, MissingDeviceIsBadId) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("velto-comport-missing-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // An adapter's by-id name left behind after it was unplugged.
  const auto dangling = dir / "usb-gone-if00-port0";
  std::filesystem::create_symlink("/dev/velto-no-such-port", dangling);
  // A device node with nothing ready behind it fails with an I/O error, as an unpopulated
  // ttyS does: a pseudo-terminal that was never unlocked.
  const int locked_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(locked_master, 0);
  char locked_slave[128] = "";
  ASSERT_EQ(::ptsname_r(locked_master, locked_slave, sizeof locked_slave), 0);

  const struct {
    const char* name;
    std::string path;
  } cases[] = {
      {"no such node", "/dev/velto-no-such-port-" + std::to_string(::getpid())},
      {"dangling by-id link", dangling.string()},
      {"node without a device", locked_slave},
  };
  for (const auto& c : cases) {
    TApdComPort port;
    port.SetDeviceOverride(c.path);
    EXPECT_THROW(port.SetOpen(true), EBadId) << c.name;
    EXPECT_FALSE(port.Open()) << c.name;
  }
  ::close(locked_master);
  std::filesystem::remove_all(dir);
}

TEST_F(ComPortOnPty, ComNumberMovesAnOpenPort) {
  PtyLine other;
  ASSERT_TRUE(other.Valid());
  TestTempDir();  // the store in this program's temporary folder
  ComPortsMapped mapped({{line_.SlavePath(), 43}, {other.SlavePath(), 44}});
  port_.SetDeviceOverride("");
  port_.SetComNumber(43);
  EXPECT_FALSE(port_.Open()) << "a closed port only stores the number";
  OpenPort();

  // The same number again does nothing: the waiting input is still there.
  line_.Send("abc");
  ASSERT_TRUE(WaitFor([&] { return port_.GetInBuffUsed() == 3; }));
  port_.SetComNumber(43);
  EXPECT_TRUE(port_.Open());
  EXPECT_EQ(port_.GetInBuffUsed(), 3);

  // A new number closes the port and opens the new one.
  port_.SetComNumber(44);
  EXPECT_EQ(port_.ComNumber(), 44);
  ASSERT_TRUE(port_.Open());
  EXPECT_EQ(port_.GetInBuffUsed(), 0);
  EXPECT_TRUE(line_.SlaveClosed()) << "the old device was not closed";
  other.Send("xy");
  ASSERT_TRUE(WaitFor([&] { return port_.GetInBuffUsed() == 2; }));
  EXPECT_EQ(TakeBlock(port_, 2), "xy");
  port_.PutString("to the new line");
  EXPECT_EQ(other.Receive(15), "to the new line");
}

// On a modem call the port is open on the call's device (the override, number 0): a
// new number closes that device and opens the number's own, and says so; number 0
// again only closes.
TEST_F(ComPortOnPty, ANewNumberTakesTheCallsPortToThatNumber) {
  PtyLine com;
  ASSERT_TRUE(com.Valid());
  TestTempDir();  // the store in this program's temporary folder
  ComPortsMapped mapped({{com.SlavePath(), 45}});
  int moves = 0;
  port_.MovedListeners.push_back([&] {
    ++moves;
    EXPECT_FALSE(port_.Open()) << "told between the close and the new open";
  });
  port_.SetComNumber(0);
  port_.SetTapiMode(tmOn);
  OpenPort();
  port_.SetComNumber(45);
  EXPECT_EQ(moves, 1);
  ASSERT_TRUE(port_.Open());
  EXPECT_TRUE(port_.DeviceOverride().empty());
  EXPECT_TRUE(line_.SlaveClosed()) << "the call's device stayed open";
  port_.PutString("on COM45");
  EXPECT_EQ(com.Receive(8), "on COM45");

  port_.SetComNumber(0);
  EXPECT_FALSE(port_.Open());
  EXPECT_TRUE(com.SlaveClosed());
  EXPECT_EQ(moves, 1);
}

// What the port holds when the far end hangs up.
struct HangUpCase {
  const char* name;
  bool output_pending;
  bool input_buffer_full;
};

void PrepareLine(TApdComPort& port, PtyLine& line, const HangUpCase& c) {
  if (c.output_pending) {
    const std::vector<uint8_t> block = Pattern(1024);
    for (int i = 0; i < kBlocksBeyondThePty; ++i) port.PutBlock(block.data(), 1024);
    ASSERT_GT(port.GetOutBuffUsed(), 0);
  }
  if (c.input_buffer_full) {
    line.Send(Pattern(3000));
    ASSERT_TRUE(WaitFor([&] { return port.GetInBuffUsed() == 1024; }));
  }
}

TEST(ComPortHangUp, FarEndHangingUpClosesThePortWhenPolled) {
  const HangUpCase cases[] = {{"idle line", false, false},
                              {"output pending", true, false},
                              {"input buffer full", false, true},
                              {"input buffer full and output pending", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PtyLine line;
    TApdComPort port;
    port.SetDeviceOverride(line.SlavePath());
    port.SetOpen(true);
    ASSERT_TRUE(port.Open());
    ASSERT_NO_FATAL_FAILURE(PrepareLine(port, line, c));
    int closed_calls = 0;
    port.ClosedListeners.push_back([&] { ++closed_calls; });
    line.CloseMaster();
    // The engine only polls the count; without any event loop the port must notice.
    const auto start = std::chrono::steady_clock::now();
    while (port.Open() && std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
      port.GetInBuffUsed();
    }
    EXPECT_FALSE(port.Open());
    EXPECT_EQ(port.GetInBuffUsed(), 0);
    EXPECT_EQ(port.GetOutBuffUsed(), 0);
    EXPECT_FALSE(port.CarrierDetect());
    port.PutString("nobody listens");
    EXPECT_TRUE(WaitFor([&] { return closed_calls > 0; }));
    EXPECT_FALSE(WaitFor([&] { return closed_calls > 1; }, 20)) << "told more than once";
  }
}

TEST(ComPortHangUp, FarEndHangingUpClosesThePortFromTheEventLoop) {
  // With a full input buffer Qt stops watching the line; the next count notices instead.
  const HangUpCase cases[] = {{"idle line", false, false}, {"output pending", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PtyLine line;
    TApdComPort port;
    port.SetDeviceOverride(line.SlavePath());
    port.SetOpen(true);
    ASSERT_TRUE(port.Open());
    ASSERT_NO_FATAL_FAILURE(PrepareLine(port, line, c));
    int closed_calls = 0;
    port.ClosedListeners.push_back([&] { ++closed_calls; });
    line.CloseMaster();
    // Only the event loop runs (no count is polled).
    EXPECT_TRUE(WaitFor([&] { return closed_calls > 0; }));
    EXPECT_FALSE(port.Open());
    EXPECT_EQ(closed_calls, 1);
  }
}

TEST_F(ComPortOnPty, ReopenAfterCloseStartsClean) {
  OpenPort();
  line_.Send("left over");
  ASSERT_TRUE(WaitFor([&] { return port_.GetInBuffUsed() == 9; }));
  port_.SetOpen(false);
  EXPECT_FALSE(port_.Open());
  EXPECT_EQ(port_.GetInBuffUsed(), 0);
  OpenPort();
  EXPECT_EQ(port_.GetInBuffUsed(), 0);
  line_.Send("new");
  ASSERT_TRUE(WaitFor([&] { return port_.GetInBuffUsed() == 3; }));
  EXPECT_EQ(TakeBlock(port_, 3), "new");
}

}  // namespace
