#pragma once
// An AT-command modem in front of the Manager or the timer bus. In command mode it
// answers the commands of the engine's modem (ATZ, ATE1Q0X1V1, ATDT<number>, ATA,
// ATH0, ATO); once connected it passes the line through, until "+++" followed by
// its guard time of silence brings it back to command mode.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "sim/sim_config.h"

namespace sim {

class Simulator;

// Bytes as they reached the modem, cut into pieces at every pause of more than 5 ms.
struct ReceivedPiece {
  Nanos at;     // first byte
  Nanos until;  // last byte
  std::string bytes;
};

struct ModemCommandRecord {
  Nanos at;
  std::string line;  // without the carriage return
};

struct EscapeRecord {
  Nanos at;              // the third '+'
  Nanos silence_before;  // since the byte before the first '+'
};

class ModemFront {
 public:
  enum class State { Command, Dialing, Online, OnlineCommand };

  explicit ModemFront(Simulator& sim);

  void Receive(uint8_t byte);

  State GetState() const { return state_; }
  bool Online() const { return state_ == State::Online; }
  bool CarrierUp() const { return state_ == State::Online || state_ == State::OnlineCommand; }
  // Results for the next dials, before the configured one.
  void QueueDialResult(DialResult result) { queued_results_.push_back(result); }
  // The far end hangs up: "NO CARRIER", back to command mode.
  void RemoteHangUp();

  const std::vector<ReceivedPiece>& Received() const { return received_; }
  std::string ReceivedText() const;
  const std::vector<ModemCommandRecord>& Commands() const { return commands_; }
  const std::vector<EscapeRecord>& Escapes() const { return escapes_; }
  const std::vector<std::string>& Dialed() const { return dialed_; }
  int HangUps() const { return hang_ups_; }
  bool Echo() const { return echo_; }

 private:
  void Record(uint8_t byte, Nanos now);
  void CommandByte(uint8_t byte);
  void OnlineByte(uint8_t byte);
  void FlushHeldPluses();
  void RunCommandLine(const std::string& line);
  void StartCall(DialResult result);
  void Result(const std::string& verbose, int numeric);
  void ResultFor(DialResult result);
  void Reset();

  Simulator& sim_;
  State state_ = State::Command;
  bool echo_ = true;
  bool quiet_ = false;
  bool verbose_ = true;
  std::string line_;
  std::deque<DialResult> queued_results_;
  uint64_t call_event_ = 0;
  uint64_t escape_event_ = 0;
  int held_pluses_ = 0;
  Nanos last_byte_ = -1;      // time of the last byte heard
  Nanos before_pluses_ = -1;  // time of the byte before the first held '+'
  Nanos first_plus_ = -1;
  Nanos third_plus_ = -1;

  std::vector<ReceivedPiece> received_;
  std::vector<ModemCommandRecord> commands_;
  std::vector<EscapeRecord> escapes_;
  std::vector<std::string> dialed_;
  int hang_ups_ = 0;
};

}  // namespace sim
