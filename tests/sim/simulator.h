#pragma once
// The device simulator: the far end of the console's serial line, written from the
// frame layouts and what the console does with them.
//
// What it models
//   - Mode::Manager: the Manager with its memory tables at the read addresses
//     (versions, type, max time, version, facial, status, time, Manager parameters,
//     the ready byte, the gathered bed parameter), answering every memory-read
//     request with a 264-byte block; command frames (sessions that run through
//     delay, on, fan and dirty in simulated time, cancel, rescan, auto address,
//     Manager parameters, bed parameter gather with a busy phase, set a bed
//     parameter, intercom on/off per room), each answered with three bytes; the
//     program frames of the download (stop, blocks captured into an image, start,
//     restart silence, new version). With firmware below 2.00 it is the old
//     generation, whose boot loader takes the download instead (enter download with
//     the guard code, write blocks acknowledged 06 00 06, start).
//   - Mode::DirectTimers: the timer bus of direct mode, up to 64 timers answering
//     the five timer commands with 16-byte replies.
//   - modem_front: an AT modem in front of either (ATZ, ATE1Q0X1V1, ATDT, ATA, "+++"
//     with its guard time, ATH0), which records what it heard.
//   - Faults on demand (FaultSet): lost replies, corrupted checks, CRC bytes
//     swapped, short replies, replies split over several deliveries, floods, a
//     Manager that stays busy, an unplugged line.
//
// Time is an input: nothing here sleeps or reads a clock. The caller hands over the
// bytes the console wrote (Receive), moves simulated time on (Advance) and takes
// the bytes that have reached the console by then (TakeOutput). With
// WireTiming::Baud9600 bytes travel one every 1.04 ms; with Instant they are there
// at once.
//
// In a test (in process), with the console's port on a MemoryComDevice:
//
//     sim::SimConfig config;                 // default rooms 1-8, firmware 8.50
//     config.SetWireTiming(sim::WireTiming::Baud9600);
//     MemoryComDevice* line = AttachMemoryDevice(TimerForm->ApdComPort1);
//     SimAttachment attached(*line, config);  // tests/support/sim_attach.h
//     attached.Sim().Faults().corrupt.count = 1;  // the next reply has a bad CRC
//     for (...) { TimerForm->Timer1Timer(); attached.Advance(100); }
//     EXPECT_EQ(attached.Sim().Manager().Commands().size(), 1u);
//
// Without a port, byte by byte:
//
//     sim::Simulator s(config);
//     s.Receive(request);          // 8 bytes
//     s.Advance(300);
//     std::vector<uint8_t> reply = s.TakeOutput();   // 264 bytes
//
// As a program (no hardware needed): `velto-sim --help` lists the options;
// `velto-sim` prints the path of a pseudo-terminal (e.g. /dev/pts/7) and serves it
// until interrupted; point the console's COM port at that path (the serial-port
// map in the registry store) and press Start.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/manager_device.h"
#include "sim/modem_front.h"
#include "sim/sim_config.h"
#include "sim/timer_bus.h"
#include "sim/timer_unit.h"

namespace sim {

// One fault: it hits the next `count` replies it applies to; -1 = every one.
struct Fault {
  int count = 0;
  bool Active() const { return count != 0; }
  // Consumes one hit; true when this reply is hit.
  bool Take() {
    if (count == 0) return false;
    if (count > 0) --count;
    return true;
  }
};

// Faults of the devices' replies (not of the modem's own texts).
struct FaultSet {
  Fault silence;      // the reply is lost on the line (the device did act)
  Fault corrupt;      // a wrong check: memory block CRC, timer sum; a 3-byte answer
                      // becomes the refusal 15 00 15
  Fault swap_crc;     // memory blocks only: CRC high byte at 262, low at 263
  Fault short_reply;  // the last short_by bytes are missing
  Fault split;        // the reply comes in split_parts pieces split_gap_ms apart
  Fault flood;        // flood_bytes of flood_value follow the reply
  int short_by = 1;
  int split_parts = 3;
  int split_gap_ms = 150;
  int flood_bytes = 1024;
  uint8_t flood_value = 0x55;
  bool unplugged = false;  // nothing is heard and nothing is sent
};

class Simulator {
 public:
  explicit Simulator(SimConfig config = SimConfig());
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Bytes the console wrote, sent at the current simulated time.
  void Receive(const uint8_t* bytes, size_t count);
  void Receive(const std::vector<uint8_t>& bytes) { Receive(bytes.data(), bytes.size()); }
  void Receive(std::string_view text);

  // Moves simulated time on.
  void Advance(int64_t milliseconds) { AdvanceNs(milliseconds * kNsPerMs); }
  void AdvanceNs(Nanos nanoseconds);
  // The bytes that have reached the console by now, in order.
  std::vector<uint8_t> TakeOutput();
  // Bytes on their way (sent, not yet due).
  size_t PendingOutput() const { return output_.size(); }
  // The earliest moment something is due (an input byte, an event, an output
  // byte), or -1 when nothing is.
  Nanos NextDue() const;

  Nanos Now() const { return now_; }
  int64_t NowMs() const { return now_ / kNsPerMs; }

  const SimConfig& Config() const { return config_; }
  // Session timing and the modem's settings may be changed between calls.
  SimConfig& MutableConfig() { return config_; }
  FaultSet& Faults() { return faults_; }
  TimerUnit& Timer(int number) { return timers_[number]; }
  ManagerDevice& Manager() { return *manager_; }
  TimerBus& Timers() { return *bus_; }
  ModemFront* Modem() { return modem_.get(); }

  // Every reply handed to the line, after the faults (for tests).
  struct SentReply {
    Nanos at;
    ReplyKind kind;
    std::vector<uint8_t> bytes;
  };
  const std::vector<SentReply>& Sent() const { return sent_; }

  // A line of what happens, for people (velto-sim --verbose).
  std::function<void(const std::string&)> OnLog;

  // For the devices.
  void Emit(std::vector<uint8_t> bytes, ReplyKind kind);
  uint64_t Schedule(Nanos due, std::function<void()> action);
  void CancelEvent(uint64_t id);
  void Log(const std::string& text);
  // A byte that the modem front passes on to the device behind it.
  void ToDevice(uint8_t byte);

 private:
  void Heard(uint8_t byte);
  void Queue(const std::vector<uint8_t>& bytes, Nanos start);

  SimConfig config_;
  FaultSet faults_;
  Nanos now_ = 0;
  std::vector<TimerUnit> timers_;
  std::unique_ptr<ManagerDevice> manager_;
  std::unique_ptr<TimerBus> bus_;
  std::unique_ptr<ModemFront> modem_;

  std::deque<std::pair<Nanos, uint8_t>> input_;  // paced input not yet heard
  Nanos input_free_ = 0;
  std::deque<std::pair<Nanos, uint8_t>> output_;  // in due order
  Nanos output_free_ = 0;
  std::map<std::pair<Nanos, uint64_t>, std::function<void()>> events_;
  uint64_t next_event_ = 1;
  std::vector<SentReply> sent_;
};

}  // namespace sim
