#pragma once
// The program's keys in the registry store, all under HKEY_LOCAL_MACHINE.

// The configuration; also the values kept only in the store (PasswordDefault,
// BootGuardCode).
constexpr const char* kConfigKey = "SOFTWARE\\KTL\\Velto2000\\Config";
// Read only: the working folder as the installer left it.
constexpr const char* kAppPathKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Velto2000.exe";
// The TAPI line devices, one string value each: the name shown, the serial device
// it sits on. Handed to the TAPI device component, which reads it.
constexpr const char* kLineDevicesKey = "SOFTWARE\\KTL\\Velto2000\\LineDevices";
