#pragma once
// Settings of the device simulator (see simulator.h for how to use it).
#include <array>
#include <cstdint>
#include <string>

namespace sim {

// Simulated time, in nanoseconds since the simulator was made.
using Nanos = int64_t;
inline constexpr Nanos kNsPerMs = 1'000'000;
inline constexpr Nanos kNsPerSecond = 1'000'000'000;
// One byte on the line: 10 bits (start, 8 data, stop) at 9600 baud, about 1.04 ms.
inline constexpr Nanos kByteTimeNs = 1'041'667;

// What answers on the line behind the (optional) modem front.
enum class Mode {
  Manager,       // the Manager with its timers (and its boot loader for old firmware)
  DirectTimers,  // the timer bus of direct mode, no Manager
};

// How bytes travel.
enum class WireTiming {
  Instant,   // a byte is there as soon as it is sent
  Baud9600,  // one byte every kByteTimeNs, one after the other
};

// Status codes of a room (as the Manager and the timers report them).
inline constexpr uint8_t kStReady = 0;
inline constexpr uint8_t kStDelay = 1;
inline constexpr uint8_t kStPause = 2;
inline constexpr uint8_t kStOn = 3;
inline constexpr uint8_t kStDirty = 4;
inline constexpr uint8_t kStFan = 5;
inline constexpr uint8_t kStScan = 99;
// Type byte the Manager reports for a room without a timer.
inline constexpr uint8_t kNoBedType = 201;

// The guard code the simulated boot loader wants by default; the engine's default
// (kDefaultBootGuardCode of src/engine/protocol.h) is the same number.
inline constexpr uint32_t kSimBootGuardCode = 0x5A37A5C3;

inline constexpr int kRooms = 64;

// What a device sends, for the faults.
enum class ReplyKind {
  MemoryBlock,    // 264 bytes, CRC low byte at 262
  CommandAnswer,  // 3 bytes, not examined by the console
  ProgramAnswer,  // 3 bytes, 06 first when accepted
  BootAnswer,     // 3 bytes, 06 00 06 when accepted
  TimerReply,     // 16 bytes, TimerSum at 15
  ModemText,      // the modem's own responses and echo: never faulted
};

// One timer (one bed) on the bus, addressed by its number 1 to 64.
struct TimerSpec {
  bool present = false;
  uint8_t type = 10;
  uint8_t version = 12;
  uint8_t max_time = 20;  // minutes
  uint8_t facial = 0;     // non-zero: a facial unit is fitted
};

// How a session runs in a timer.
struct SessionTiming {
  int fan_seconds = 120;         // cool-down after the session
  int dirty_seconds = 120;       // dirty room after the cool-down, then ready
  int button_wait_seconds = 10;  // start mode 2 waits in Pause this long; -1 = until PressButton
  // How long a minute of the delay and of the session lasts: shorter lets a session
  // be watched through without waiting out real minutes.
  int minute_ms = 60000;
};

struct ManagerConfig {
  uint16_t firmware = 850;     // version x100 (8.50): facial table and intercom both on
  uint16_t application = 220;  // version x100 (2.20)
  // Versions after a firmware download and its restart: 0 = firmware unchanged,
  // application + 1.
  uint16_t firmware_after_download = 0;
  uint16_t application_after_download = 0;
  std::array<uint16_t, 64> params{};  // parameters 0..63; default 100 + i
  // Ready polls (reads of the ready byte) answered busy after a bed parameter gather
  // request before the data table is ready; -1 = the Manager stays busy.
  int gather_busy_polls = 2;
  int restart_ms = 15000;      // silence after a program start / boot start
  int scan_ms = 3000;          // rooms show status 99 after a rescan
  int auto_address_ms = 5000;  // rooms show status 99 after an auto address
  int erase_ms = 2000;         // boot loader erasing after the enter-download frame
  uint32_t boot_guard_code = kSimBootGuardCode;
  int frame_gap_ms = 500;  // a frame left incomplete this long is dropped

  ManagerConfig() {
    for (int i = 0; i < 64; ++i) params[i] = static_cast<uint16_t>(100 + i);
  }
};

enum class DialResult { Connect, Busy, NoCarrier, NoDialtone, Voice, Error, NoAnswer };

struct ModemConfig {
  bool echo = true;             // E1 after ATZ; ATE0/ATE1 change it
  int connect_delay_ms = 2000;  // ATDT/ATA to its result
  std::string connect_text = "CONNECT 9600";
  DialResult dial_result = DialResult::Connect;    // when no result is queued
  DialResult answer_result = DialResult::Connect;  // ATA
  int escape_guard_ms = 1000;                      // silence after "+++" that makes it an escape
  int escape_guard_before_ms = 0;                  // silence wanted before "+++" (0 = none)
};

struct SimConfig {
  Mode mode = Mode::Manager;
  bool modem_front = false;  // an AT modem in front of the Manager or the timer bus
  WireTiming input_timing = WireTiming::Instant;
  WireTiming output_timing = WireTiming::Instant;
  int reply_delay_ms = 0;                      // turnaround of a device before its reply starts
  std::array<TimerSpec, kRooms + 1> timers{};  // index 1..64
  SessionTiming session;
  ManagerConfig manager;
  ModemConfig modem;

  // The default room set: rooms 1-6 type 10 (room 2 with a facial unit), room 7 an
  // intercom room (type 18), room 8 an IR-lamp bed (type 45); all version 12, 20
  // minutes. Other rooms have no timer.
  SimConfig() { UseDefaultBeds(); }
  void UseDefaultBeds();
  void ClearBeds();
  // Puts a timer into rooms first..last.
  void SetBeds(int first, int last, TimerSpec spec);
  void SetWireTiming(WireTiming timing) { input_timing = output_timing = timing; }
};

}  // namespace sim
