#pragma once
// The machine's TAPI line devices: named AT-command modems, each on a serial device,
// configured in the registry store under
//   [HKEY_LOCAL_MACHINE\SOFTWARE\KTL\Velto2000\LineDevices]
//   "Office modem"="/dev/ttyUSB0"
// one REG_SZ value per device: value name = the device's name (what SelectedDevice
// of TApdTapiDevice holds), data = its serial device path.
#include <string>
#include <utility>
#include <vector>

#include "platform/comms/phonebook_editor.h"
#include "platform/ui/form.h"

constexpr const char* kLineDevicesKey = "SOFTWARE\\KTL\\Velto2000\\LineDevices";

// The line devices (name, device path) in the key's order; none when the key is
// missing. A value that is not a string raises ERegistryException "Invalid data type
// for '<name>'", a damaged store its own ERegistryException.
std::vector<std::pair<std::string, std::string>> LineDevices();

// The machine's serial devices that can carry a modem, as (name, device path): USB
// and ACM adapters under their stable names in byIdFolder (links to the devices),
// sorted, then the other devices of devicePaths (COM order). The name of each is a
// device path that a line device may be named by.
std::vector<std::pair<std::string, std::string>> MachineModemDevices(
    const std::string& byIdFolder, const std::vector<std::string>& devicePaths);
// What the device selection offers: the store's line devices, then this machine's
// modem devices (/dev/serial/by-id, then its serial ports) that no line device names.
std::vector<std::pair<std::string, std::string>> LineDeviceChoices();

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
