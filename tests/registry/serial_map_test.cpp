// The serial-port map: the machine's devices merged with the store's entries.
#include "platform/os/serial_map.h"

#include <gtest/gtest.h>

#include "platform/os/registry.h"
#include "platform/text/exceptions.h"
#include "registry/temp_files.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Flattens registry values into pairs that compare and print easily. A value that is not a string
// gets a fixed text in place of its data, so its presence and position can still be checked.
Pairs AsPairs(const std::vector<TRegValue>& values) {
  Pairs pairs;
  for (const auto& v : values) pairs.emplace_back(v.Name, v.IsString() ? v.Text : "(not text)");
  return pairs;
}

TEST(SerialMap, MachineDevicesGetStableComNames) {
  struct Case {
    const char* name;
    // The devices are given out of order on purpose of the check: the result must depend on their
    // names alone. In the first row ttyS0 and ttyS1 take COM1 and COM2, and the rest go on from
    // COM3, with ttyUSB2 before ttyUSB10 because the numbers are compared as numbers.
    std::vector<std::string> devices;
    Pairs names;
  } cases[] = {
      {"ttyS<n> is COM<n+1>, others follow the highest in natural order",
       {"/dev/ttyS0", "/dev/ttyUSB10", "/dev/ttyS1", "/dev/ttyACM0", "/dev/ttyUSB2"},
       {{"/dev/ttyS0", "COM1"},
        {"/dev/ttyS1", "COM2"},
        {"/dev/ttyACM0", "COM3"},
        {"/dev/ttyUSB2", "COM4"},
        {"/dev/ttyUSB10", "COM5"}}},
      {"a gap in the ttyS numbers stays",
       {"/dev/ttyUSB0", "/dev/ttyS3"},
       {{"/dev/ttyS3", "COM4"}, {"/dev/ttyUSB0", "COM5"}}},
      {"adapters only",
       {"/dev/ttyUSB1", "/dev/ttyUSB0"},
       {{"/dev/ttyUSB0", "COM1"}, {"/dev/ttyUSB1", "COM2"}}},
      {"no devices", {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(MachineComNames(c.devices), c.names) << c.name;
}

TEST(SerialMap, StoreEntriesWin) {
  // Alone these would be COM1, COM2 and COM3. The store takes COM3 from ttyS2, which drops out,
  // and moves ttyS0 to COM7; COM1 is not given to another device.
  const std::vector<std::string> machine = {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2"};
  const std::vector<TRegValue> store = {
      TRegValue::String("/dev/pts/5", "COM3"),  // takes COM3 from /dev/ttyS2
      TRegValue::String("/dev/ttyS0", "COM7"),  // renames a machine device
      TRegValue::Integer("/dev/pts/9", 1),      // kept as it is: not a string
  };
  EXPECT_EQ(AsPairs(MergeSerialComm(machine, store)), (Pairs{{"/dev/ttyS1", "COM2"},
                                                             {"/dev/pts/5", "COM3"},
                                                             {"/dev/ttyS0", "COM7"},
                                                             {"/dev/pts/9", "(not text)"}}));
}

TEST(SerialMap, TheVolatileKeyThroughTheRegistry) {
  TempFolder temp;
  ScopedEnv env("VELTO_REGISTRY", temp / "registry.reg");
  {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("\\HARDWARE\\DEVICEMAP\\SERIALCOMM", true));
    reg.WriteString("/dev/pts/5", "COM3");
    reg.WriteInteger("/dev/pts/9", 1);
  }
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\hardware\\devicemap\\serialcomm"));
  // The list also holds the serial devices of the machine running the test, which are not known
  // here, so only the last two names are fixed.
  const std::vector<std::string> names = reg.GetValueNames();
  // Without this check, size() - 2 could wrap round to a huge index.
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[names.size() - 2], "/dev/pts/5") << "store entries come after the machine's";
  EXPECT_EQ(names.back(), "/dev/pts/9");
  EXPECT_EQ(reg.ReadString("/dev/pts/5"), "COM3");
  // EXPECT_THROW checks only the type, so the message is compared in an inner handler, which then
  // throws the exception on.
  EXPECT_THROW(
      {
        try {
          reg.ReadString("/dev/pts/9");
        } catch (const ERegistryException& e) {
          EXPECT_EQ(e.Message(), "Invalid data type for '/dev/pts/9'");
          throw;
        }
      },
      ERegistryException);
  for (const auto& name : names) {
    if (name != "/dev/pts/5" && name != "/dev/pts/9") {
      EXPECT_NE(reg.ReadString(name), "COM3") << "only the store's entry is COM3";
    }
  }

  EXPECT_EQ(ComPortDevicePath(3), "/dev/pts/5");
  // With no entry to go by, COM<n> falls back to ttyS<n-1>.
  EXPECT_EQ(ComPortDevicePath(97), "/dev/ttyS96") << "an unmapped number";
  for (const auto& [path, com] : SerialCommEntries())
    EXPECT_NE(path, "/dev/pts/9") << "not a string";
}

}  // namespace
