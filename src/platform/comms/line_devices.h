#pragma once
// The machine's TAPI line devices: named AT-command modems, each on a serial device,
// configured in a registry store key under HKEY_LOCAL_MACHINE that the caller names,
//   "Office modem"="/dev/ttyUSB0"
// one REG_SZ value per device: value name = the device's name (what SelectedDevice
// of TApdTapiDevice holds), data = its serial device path.
#include <string>
#include <utility>
#include <vector>

#include "platform/comms/phonebook_editor.h"
#include "platform/ui/form.h"

// The line devices (name, device path) in the key's order; none when the key is
// missing. A value that is not a string raises ERegistryException "Invalid data type
// for '<name>'", a damaged store its own ERegistryException.
std::vector<std::pair<std::string, std::string>> LineDevices(const std::string& key);

// The machine's serial devices that can carry a modem, as (name, device path): USB
// and ACM adapters under their stable names in byIdFolder (links to the devices),
// sorted, then the other devices of devicePaths (COM order). The name of each is a
// device path that a line device may be named by.
std::vector<std::pair<std::string, std::string>> MachineModemDevices(
    const std::string& byIdFolder, const std::vector<std::string>& devicePaths);
// What the device selection offers: the line devices of key, then this machine's
// modem devices (/dev/serial/by-id, then its serial ports) that no line device names.
std::vector<std::pair<std::string, std::string>> LineDeviceChoices(const std::string& key);

// The device selection window of TApdTapiDevice::SelectDevice. Tests answering
// Application->ModalScript get it as the form shown and drive it like the operator.
class TLineDeviceForm : public TForm {
 public:
  // Lists the devices and picks the one named `selected`, if any.
  TLineDeviceForm(const std::vector<std::pair<std::string, std::string>>& devices,
                  const std::string& selected);

  TLabel Label1;
  TTwoColumnList DeviceList;
  TBitBtn OkButton;
  TBitBtn CancelButton1;
};
