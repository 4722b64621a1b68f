// The TAPI device's selection of its line device.
#include "platform/comms/line_devices.h"
#include "platform/comms/tapi_device.h"
#include "platform/ui/application.h"

TLineDeviceForm::TLineDeviceForm(const std::vector<std::pair<std::string, std::string>>& devices,
                                 const std::string& selected)
    : TForm("LineDeviceSelection", "Select Device"),
      Label1(this, "Label1", 8, 8, 0, 0, "Choose the modem to dial with:"),
      DeviceList(this, "DeviceList", 8, 28, 337, 149, "Device", "Serial port"),
      OkButton(this, "OkButton", 88, 188, 89, 25, "OK", bkOK),
      CancelButton1(this, "CancelButton1", 184, 188, 89, 25, "Cancel", bkCancel) {
  SetBorderStyle(bsDialog);
  SetClientSize(353, 221);
  SetPosition(poScreenCenter);
  SetColor(clBtnFace);
  SetFont(TFont{});
  OkButton.SetDefault(true);
  CancelButton1.SetCancel(true);
  DeviceList.SetAccessibleName("Devices");
  DeviceList.SetRows(devices);
  for (size_t i = 0; i < devices.size(); ++i) {
    if (devices[i].first == selected) DeviceList.Pick(static_cast<int>(i));
  }
}

// A line-device list that cannot be read is reported and nothing changes.
bool TApdTapiDevice::SelectDevice() {
  std::vector<std::pair<std::string, std::string>> devices;
  try {
    devices = LineDeviceChoices(LineDevicesKey);
  } catch (const Exception& e) {
    Application->ShowException(e.Message());
    return false;
  }
  TLineDeviceForm form(devices, SelectedDevice);
  if (form.ShowModal() != mrOk) return false;
  const int picked = form.DeviceList.Picked();
  if (picked < 0) return false;
  SelectedDevice = devices[picked].first;
  return true;
}
