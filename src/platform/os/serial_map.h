#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/os/registry_store.h"

// The serial-port map ("\HARDWARE\DEVICEMAP\SERIALCOMM"): value name = device path,
// data = its COM name. Built when read from the machine's serial devices, merged
// with the entries written in the registry store (which win). Both functions read
// the store and raise its ERegistryException when it is damaged.
std::vector<std::pair<std::string, std::string>> SerialCommEntries();

// The device path of "COM" + number: looked up in the map; an unmapped number
// falls back to /dev/ttyS<number-1>.
std::string ComPortDevicePath(int number);

// The pieces, for the registry and for tests.
// The key's path under HKEY_LOCAL_MACHINE.
constexpr const char* kSerialCommKey = "HARDWARE\\DEVICEMAP\\SERIALCOMM";
// The machine's serial devices (Qt's port enumeration), as device paths.
std::vector<std::string> MachineSerialDevices();
// The COM name of each machine device, ordered by COM number (see serial_map.cpp).
std::vector<std::pair<std::string, std::string>> MachineComNames(
    const std::vector<std::string>& devicePaths);
// The merged key: the machine's entries, except those whose device path or COM name
// a store entry names too, followed by the store's entries in their order (all
// types kept, so a store value that is not a string reads as one).
std::vector<TRegValue> MergeSerialComm(const std::vector<std::string>& devicePaths,
                                       const std::vector<TRegValue>& storeValues);
