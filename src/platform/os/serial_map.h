#pragma once
#include <string>
#include <utility>
#include <vector>

// The serial-port map ("\HARDWARE\DEVICEMAP\SERIALCOMM"): value name = device path,
// data = its COM name. Built when read from the machine's serial devices, merged
// with the entries written in the registry store (which win).
std::vector<std::pair<std::string, std::string>> SerialCommEntries();

// The device path of "COM" + number: looked up in the map; an unmapped number
// falls back to /dev/ttyS<number-1>.
std::string ComPortDevicePath(int number);
