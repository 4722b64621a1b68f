#pragma once
// The simulated Manager: its memory tables at their read addresses, the
// command frames it acts on, the program frames of the firmware download and, for an
// old-generation Manager (firmware below 2.00), its boot loader.
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "sim/frame_reader.h"
#include "sim/sim_config.h"

namespace sim {

class Simulator;

struct CommandRecord {
  Nanos at;
  std::array<uint8_t, 6> body;  // Code, Op1..Op5 as the frame carried them
};

struct IntercomEvent {
  Nanos at;
  int room;
  uint8_t op2;  // 2 on, 0 off
};

class ManagerDevice {
 public:
  explicit ManagerDevice(Simulator& sim);

  // One byte from the line.
  void Receive(uint8_t byte);

  uint16_t Firmware() const { return firmware_; }
  uint16_t Application() const { return application_; }
  void SetVersions(uint16_t firmware, uint16_t application);
  uint16_t Param(int index) const { return params_[index]; }
  void SetParam(int index, uint16_t value) { params_[index] = value; }

  // Reloads the room tables from the timers now (what a rescan does when it ends).
  void ReloadTables();
  // The byte the next memory read at this address would carry.
  uint8_t Memory(uint16_t address);

  // Gathers that follow answer busy this many ready polls; -1 = the Manager stays busy.
  void SetGatherBusyPolls(int polls) { gather_busy_polls_ = polls; }

  bool Restarting() const { return phase_ == Phase::Restarting; }
  bool ProgramStopped() const { return phase_ == Phase::ProgramStopped; }
  bool InBootLoader() const { return phase_ == Phase::BootLoader; }
  bool Scanning() const;
  bool IntercomOn(int room) const { return intercom_[room]; }

  // What the Manager heard (frames with a good check only, except BadFrames).
  const std::vector<uint16_t>& Reads() const { return reads_; }
  const std::vector<CommandRecord>& Commands() const { return commands_; }
  const std::vector<IntercomEvent>& IntercomEvents() const { return intercom_events_; }
  int BadFrames() const { return bad_frames_; }
  int Rescans() const { return rescans_; }
  int AutoAddresses() const { return auto_addresses_; }
  int Gathers() const { return gathers_; }
  int GuardRejects() const { return guard_rejects_; }
  int Downloads() const { return downloads_; }  // starts of a new program received
  int ProgramFrames() const { return program_frames_; }

  // The image captured by the download: every accepted block by its address, and the
  // blocks' bytes concatenated in the order each address was first accepted (which is
  // the image file's order).
  const std::map<uint32_t, std::array<uint8_t, 256>>& Blocks() const { return blocks_; }
  std::vector<uint8_t> Image() const;

 private:
  enum class Phase { Running, ProgramStopped, BootLoader, Restarting };

  void OnFrame(const std::vector<uint8_t>& frame);
  void OnMemoryRequest(const std::vector<uint8_t>& frame);
  void OnCommand(const std::vector<uint8_t>& frame);
  void OnProgramFrame(const std::vector<uint8_t>& frame);
  void OnBootEnter(const std::vector<uint8_t>& frame);
  void OnBootBlock(const std::vector<uint8_t>& frame);
  void OnBootStart(const std::vector<uint8_t>& frame);
  void Answer(uint8_t b0, uint8_t b1, uint8_t b2, ReplyKind kind);
  void Refuse(ReplyKind kind);
  void StoreBlock(uint32_t address, const uint8_t* data);
  void StartScan(int milliseconds);
  void BeginRestart();
  void FillTables();
  bool OldGeneration() const { return firmware_ < 200; }
  uint16_t StopAddress() const { return firmware_ == 500 ? 0x5000 : 0x9000; }

  Simulator& sim_;
  FrameReader reader_;
  std::array<uint8_t, 65536> memory_{};
  std::array<TimerSpec, kRooms + 1> table_{};  // what the Manager knows of its rooms
  std::array<bool, kRooms + 1> intercom_{};
  std::array<uint16_t, 64> params_{};
  uint16_t firmware_ = 0;
  uint16_t application_ = 0;
  Phase phase_ = Phase::Running;
  Nanos scan_end_ = 0;
  Nanos erase_end_ = 0;
  int scan_generation_ = 0;
  int gather_busy_polls_ = 0;
  int gather_param_ = -1;  // parameter being gathered, -1 = none
  int busy_left_ = 0;

  std::vector<uint16_t> reads_;
  std::vector<CommandRecord> commands_;
  std::vector<IntercomEvent> intercom_events_;
  int bad_frames_ = 0;
  int rescans_ = 0;
  int auto_addresses_ = 0;
  int gathers_ = 0;
  int guard_rejects_ = 0;
  int downloads_ = 0;
  int program_frames_ = 0;
  std::map<uint32_t, std::array<uint8_t, 256>> blocks_;
  std::vector<uint32_t> block_order_;
};

}  // namespace sim
