// Serial port lock files as other programs write them, and the modem's hand-over of
// the line at its connect line.
#include "platform/comms/serial_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/comms/com_port.h"
#include "platform/comms/modem.h"
#include "support/memory_port.h"

namespace {

// Gives a process id that was real but no longer runs. The child must be reaped before the id is
// returned: an exited child stays in the process table as a zombie until waitpid collects it, and
// its id would still count as existing.
pid_t EndedProcess() {
  const pid_t child = ::fork();
  // _exit skips the exit handlers and stdio buffers copied from the test process, which exit would
  // run and flush a second time.
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST(SerialLockFile, TakenOnlyWhenEmptyOrNamingARunningProcess) {
  const std::string own = std::to_string(::getpid());
  const std::string ended = std::to_string(EndedProcess());
  struct Case {
    const char* name;
    std::string bytes;
    bool held;
  } cases[] = {
      {"empty: being written", "", true},
      {"own id, padded to ten places", std::string(10 - own.size(), ' ') + own + "\n", true},
      {"own id, plain", own, true},
      {"an ended process", ended + "\n", false},
      {"no number", "velto\n", false},
      {"zero", "0\n", false},
      {"negative", "-" + own + "\n", false},
      {"past the ids: 2^32 + 1 would name init once cut", "4294967297\n", false},
      {"past the ids: 2^32 - 1 would name every process", "4294967295\n", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LockFileBytesHeld(c.bytes.data(), c.bytes.size()), c.held) << c.name;
  }
}

TEST(ModemConnect, BytesAfterTheConnectLineStayInThePortForTheLink) {
  TApdComPort port;
  port.SetDeviceOverride("/dev/modem-test");
  MemoryComDevice* line = AttachMemoryDevice(port);
  port.SetOpen(true);
  TApdModem modem;
  modem.ComPort = &port;
  std::vector<TModemResponse> heard;
  modem.OnModemResponse = [&](TModemResponse r) { heard.push_back(r); };
  modem.StartWatching();
  // The modem takes the echo, the blank line and the connect line up to its \r. The closing \n,
  // 0x2A and 0x01 are left, hence the three bytes below.
  line->Deliver(std::string("ATDT123\r\r\nCONNECT 9600\r\n\x2A\x01"));
  EXPECT_EQ(heard, std::vector<TModemResponse>{mrConnect});
  ASSERT_EQ(port.GetInBuffUsed(), 3);
  uint8_t rest[3];
  ASSERT_EQ(port.GetBlock(rest, 3), 3);
  EXPECT_EQ(rest[0], '\n');
  EXPECT_EQ(rest[1], 0x2A);
  EXPECT_EQ(rest[2], 0x01);
  // A modem still watching would take this as another response and make the count 2.
  line->Deliver(std::string("OK\r\n"));  // the line is the link's now
  EXPECT_EQ(heard.size(), 1u);
  port.SetOpen(false);
}

}  // namespace
