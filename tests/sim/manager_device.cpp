/*
 * Simulates a device at the far end of a byte stream. Receive() passes bytes to the frame reader,
 * and a complete frame goes by its first byte to one handler, which checks its CRC or sum and may
 * answer through the simulator. phase_ decides which handlers react: memory requests and commands
 * need Running, while a download leads through ProgramStopped or BootLoader to Restarting and back
 * to Running. Reads are served from memory_, which FillTables() refreshes from table_, a snapshot
 * of the timers renewed when a scan ends, and from the live timers.
 */
#include "sim/manager_device.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "sim/sim_checks.h"
#include "sim/simulator.h"

namespace sim {
namespace {

// Read addresses.
constexpr uint16_t kMgrInfo = 0xB78F;
// In the per-room tables room 1 stands at the base address. Type, maximum time, version, facial
// and status take one byte per room; the time, parameter and data tables hold two-byte values, low
// byte first, so room 3's time is at 0xB58D + 4.
constexpr uint16_t kTypeTable = 0xB001;
constexpr uint16_t kMaxTimeTable = 0xB103;
constexpr uint16_t kVersionTable = 0xB082;
constexpr uint16_t kFacialTable = 0xB954;
constexpr uint16_t kStatusTable = 0xB184;
constexpr uint16_t kTimeTable = 0xB58D;
constexpr uint16_t kParamTable = 0x7F00;
constexpr uint16_t kReadyAddress = 0xB952;
constexpr uint16_t kDataTable = 0xB48B;

// Command codes.
constexpr uint8_t kStartOptions = 27;
constexpr uint8_t kStart = 30;
constexpr uint8_t kRequestBedParam = 31;
constexpr uint8_t kRescan = 32;
constexpr uint8_t kSetBedParam = 33;
constexpr uint8_t kSetManagerParam = 40;
constexpr uint8_t kAutoAddress = 41;
constexpr uint8_t kStartFacial = 42;
constexpr uint8_t kIntercom = 43;

// Tells the frame reader how many bytes to collect; 0 makes it skip the byte. The 264 bytes are 6
// of header, 256 of data and 2 of CRC. A new frame type needs an entry here as well as in
// OnFrame().
int FrameLength(uint8_t first) {
  switch (first) {
    case 0x2A:  // memory-read request
    case 0xC8:  // command
    case 0x4D:  // boot: enter download
    case 0x66:  // boot: start
      return 8;
    case 0xD5:  // program frame
    case 0x45:  // boot: write block
      return 264;
    default:
      return 0;
  }
}

std::string Hex(const std::vector<uint8_t>& bytes, size_t count) {
  std::string text;
  char part[4];
  for (size_t i = 0; i < count && i < bytes.size(); ++i) {
    std::snprintf(part, sizeof part, i ? " %02X" : "%02X", bytes[i]);
    text += part;
  }
  return text;
}

}  // namespace

ManagerDevice::ManagerDevice(Simulator& sim) : sim_(sim), reader_(FrameLength) {
  const ManagerConfig& config = sim_.Config().manager;
  firmware_ = config.firmware;
  application_ = config.application;
  params_ = config.params;
  gather_busy_polls_ = config.gather_busy_polls;
  memory_[kReadyAddress] = 0xFF;
  ReloadTables();
}

void ManagerDevice::SetVersions(uint16_t firmware, uint16_t application) {
  firmware_ = firmware;
  application_ = application;
}

// Copies what the timers are now into what the manager knows. A timer added or removed later stays
// unnoticed by reads and commands until a scan ends and calls this again.
void ManagerDevice::ReloadTables() {
  for (int room = 1; room <= kRooms; ++room) {
    const TimerSpec& spec = sim_.Timer(room).spec;
    if (spec.present) {
      table_[room] = spec;
    } else {
      table_[room] = TimerSpec{};
      table_[room].type = kNoBedType;
      table_[room].version = 0;
      table_[room].max_time = 0;
    }
  }
}

bool ManagerDevice::Scanning() const { return sim_.Now() < scan_end_; }

// Rebuilds everything that can change between reads, but leaves the ready byte and the data table
// alone, since those belong to a running or finished gather. During a scan a known room reports
// kStScan and 0 seconds; an absent room reports kStReady.
void ManagerDevice::FillTables() {
  const Nanos now = sim_.Now();
  memory_[kMgrInfo] = static_cast<uint8_t>(firmware_);
  memory_[kMgrInfo + 1] = static_cast<uint8_t>(firmware_ >> 8);
  memory_[kMgrInfo + 2] = static_cast<uint8_t>(application_);
  memory_[kMgrInfo + 3] = static_cast<uint8_t>(application_ >> 8);
  const bool scanning = Scanning();
  for (int room = 1; room <= kRooms; ++room) {
    const TimerSpec& known = table_[room];
    const TimerUnit& timer = sim_.Timer(room);
    const int i = room - 1;
    memory_[kTypeTable + i] = known.type;
    memory_[kMaxTimeTable + i] = known.max_time;
    memory_[kVersionTable + i] = known.version;
    memory_[kFacialTable + i] = known.facial;
    uint8_t status = kStReady;
    int seconds = 0;
    if (known.present) {
      status = scanning ? kStScan : timer.Status(now);
      seconds = scanning ? 0 : timer.RemainingSeconds(now);
    }
    memory_[kStatusTable + i] = status;
    memory_[static_cast<uint16_t>(kTimeTable + 2 * i)] = static_cast<uint8_t>(seconds);
    memory_[static_cast<uint16_t>(kTimeTable + 2 * i + 1)] = static_cast<uint8_t>(seconds >> 8);
  }
  for (int p = 0; p < 64; ++p) {
    memory_[kParamTable + 2 * p] = static_cast<uint8_t>(params_[p]);
    memory_[kParamTable + 2 * p + 1] = static_cast<uint8_t>(params_[p] >> 8);
  }
}

// Looks at memory without a request frame, so it is not entered in reads_ and does not move a
// gather forward.
uint8_t ManagerDevice::Memory(uint16_t address) {
  FillTables();
  return memory_[address];
}

void ManagerDevice::Receive(uint8_t byte) {
  if (phase_ == Phase::Restarting) return;  // silent while it restarts
  if (reader_.Feed(byte, sim_.Now(), sim_.Config().manager.frame_gap_ms * kNsPerMs)) {
    OnFrame(reader_.Frame());
  }
}

void ManagerDevice::OnFrame(const std::vector<uint8_t>& frame) {
  switch (frame[0]) {
    case 0x2A:
      OnMemoryRequest(frame);
      break;
    case 0xC8:
      OnCommand(frame);
      break;
    case 0xD5:
      OnProgramFrame(frame);
      break;
    case 0x4D:
      OnBootEnter(frame);
      break;
    case 0x45:
      OnBootBlock(frame);
      break;
    case 0x66:
      OnBootStart(frame);
      break;
  }
}

void ManagerDevice::Answer(uint8_t b0, uint8_t b1, uint8_t b2, ReplyKind kind) {
  sim_.Emit({b0, b1, b2}, kind);
}

void ManagerDevice::Refuse(ReplyKind kind) { Answer(0x15, 0x00, 0x15, kind); }

void ManagerDevice::OnMemoryRequest(const std::vector<uint8_t>& frame) {
  if (phase_ != Phase::Running) return;
  // The request carries its CRC high byte first, while the reply below carries it low byte first.
  // A bad request gets no answer, only a count and a log line.
  const uint16_t crc = Crc16(frame.data(), 6);
  if (frame[6] != (crc >> 8) || frame[7] != (crc & 0xFF)) {
    ++bad_frames_;
    sim_.Log("Manager: memory request with a bad CRC ignored: " + Hex(frame, 8));
    return;
  }
  const uint16_t address = static_cast<uint16_t>(frame[3] | (frame[4] << 8));
  reads_.push_back(address);
  if (address == kReadyAddress && gather_param_ >= 0) {
    // Only a read of exactly kReadyAddress counts as a poll. With busy_left_ at 2 the first two
    // polls return 0x00; the third fills the data table, sets the byte to 0xFF and returns it in
    // the same reply. A negative count matches neither branch, so the gather stays busy.
    if (busy_left_ == 0) {
      for (int bed = 1; bed <= kRooms; ++bed) {
        const uint16_t value =
            table_[bed].present ? sim_.Timer(bed).params[gather_param_ & 0xFF] : 0;
        memory_[static_cast<uint16_t>(kDataTable + 2 * (bed - 1))] = static_cast<uint8_t>(value);
        memory_[static_cast<uint16_t>(kDataTable + 2 * (bed - 1) + 1)] =
            static_cast<uint8_t>(value >> 8);
      }
      memory_[kReadyAddress] = 0xFF;
      gather_param_ = -1;
    } else if (busy_left_ > 0) {
      --busy_left_;
    }
  }
  FillTables();
  std::vector<uint8_t> reply(264);
  for (int i = 0; i < 6; ++i) reply[i] = frame[i];
  // The cast wraps the address past 0xFFFF: a read at 0xFF80 continues at 0x0000 from k = 128.
  for (int k = 0; k < 256; ++k) reply[6 + k] = memory_[static_cast<uint16_t>(address + k)];
  const uint16_t reply_crc = Crc16(reply.data(), 262);
  reply[262] = static_cast<uint8_t>(reply_crc & 0xFF);
  reply[263] = static_cast<uint8_t>(reply_crc >> 8);
  char text[64];
  std::snprintf(text, sizeof text, "Manager: read %04X", address);
  sim_.Log(text);
  sim_.Emit(std::move(reply), ReplyKind::MemoryBlock);
}

void ManagerDevice::OnCommand(const std::vector<uint8_t>& frame) {
  if (phase_ != Phase::Running) return;
  if (Sum(frame.data(), 7) != frame[7]) {
    ++bad_frames_;
    sim_.Log("Manager: command with a bad sum ignored: " + Hex(frame, 8));
    return;
  }
  const Nanos now = sim_.Now();
  // Recorded before the operands are checked, so the list also holds commands with an unknown code
  // or an impossible room.
  CommandRecord record{now, {frame[1], frame[2], frame[3], frame[4], frame[5], frame[6]}};
  commands_.push_back(record);
  sim_.Log("Manager: command " + Hex(frame, 8));
  const uint8_t code = frame[1];
  const uint8_t op1 = frame[2], op2 = frame[3], op3 = frame[4], op4 = frame[5];
  switch (code) {
    case kStart:
    case kStartOptions:
    case kStartFacial:
      if (op1 >= 1 && op1 <= kRooms && table_[op1].present) {
        // op3 carries two things: 0x16 is split into 2 from the low two bits and 0x14 from the
        // rest.
        sim_.Timer(op1).Start(now, op2, op3 & 0x03, op4, op3 & 0xFC, sim_.Config().session);
      }
      break;
    case kRequestBedParam:
      gather_param_ = op1;
      busy_left_ = gather_busy_polls_;
      memory_[kReadyAddress] = 0x00;
      ++gathers_;
      break;
    case kRescan:
      ++rescans_;
      StartScan(sim_.Config().manager.scan_ms);
      break;
    case kSetBedParam:
      if (op1 >= 1 && op1 <= kRooms && table_[op1].present) {
        // The value's low byte is op2 and its high byte op4, with the parameter index between
        // them: op2 0x2C and op4 0x01 give 300. kSetManagerParam below differs, with the high byte
        // in op2 and the low byte in op3.
        sim_.Timer(op1).params[op3] = static_cast<uint16_t>(op2 | (op4 << 8));
      }
      break;
    case kSetManagerParam:
      if (op1 < 64) params_[op1] = static_cast<uint16_t>((op2 << 8) | op3);
      break;
    case kAutoAddress:
      ++auto_addresses_;
      StartScan(sim_.Config().manager.auto_address_ms);
      break;
    case kIntercom:
      if (op1 >= 1 && op1 <= kRooms) {
        intercom_[op1] = op2 != 0;
        intercom_events_.push_back({now, op1, op2});
      }
      break;
    default:
      break;
  }
  // Every command with a good sum is acknowledged with its own code, even if it was unknown or had
  // no effect.
  Answer(0x06, code, 0x06, ReplyKind::CommandAnswer);
}

void ManagerDevice::StartScan(int milliseconds) {
  scan_end_ = sim_.Now() + milliseconds * kNsPerMs;
  // A new scan makes the end event of an earlier one stale. With a scan of 1000 ms at 0 and
  // another at 500, the event at 1000 finds generation 2 instead of its own 1 and does nothing;
  // the tables are reloaded at 1500.
  const int generation = ++scan_generation_;
  sim_.Schedule(scan_end_, [this, generation] {
    if (generation == scan_generation_) ReloadTables();
  });
}

void ManagerDevice::OnProgramFrame(const std::vector<uint8_t>& frame) {
  constexpr ReplyKind kKind = ReplyKind::ProgramAnswer;
  if (OldGeneration() || phase_ == Phase::BootLoader) return;  // not understood
  ++program_frames_;
  const uint16_t crc = Crc16(frame.data(), 262);
  if (frame[262] != (crc >> 8) || frame[263] != (crc & 0xFF)) {
    ++bad_frames_;
    sim_.Log("Manager: program frame with a bad CRC refused");
    Refuse(kKind);
    return;
  }
  const uint8_t operation = frame[2];
  const uint16_t address = static_cast<uint16_t>(frame[3] | (frame[4] << 8));
  const uint8_t kind = frame[5];
  char text[80];
  if (operation == 1 && kind == 2) {  // stop
    if (address != StopAddress()) {
      Refuse(kKind);
      return;
    }
    // From now on memory requests and commands go unanswered until the restart is over. A repeated
    // stop is accepted and discards the blocks received so far.
    phase_ = Phase::ProgramStopped;
    blocks_.clear();
    block_order_.clear();
    sim_.Log("Manager: stopped for a download");
    Answer(0x06, 0x00, 0x06, kKind);
  } else if (operation == 1 && kind == 0) {  // data block
    if (phase_ != Phase::ProgramStopped) {
      Refuse(kKind);
      return;
    }
    StoreBlock(address, frame.data() + 6);
    std::snprintf(text, sizeof text, "Manager: block at %04X", address);
    sim_.Log(text);
    Answer(0x06, 0x00, 0x06, kKind);
  } else if (operation == 2 && kind == 2) {  // start
    if (phase_ != Phase::ProgramStopped || address != StopAddress()) {
      Refuse(kKind);
      return;
    }
    Answer(0x06, 0x00, 0x06, kKind);
    BeginRestart();
  } else {
    Refuse(kKind);
  }
}

void ManagerDevice::OnBootEnter(const std::vector<uint8_t>& frame) {
  if (!OldGeneration() || phase_ == Phase::ProgramStopped) return;
  if (Sum(frame.data(), 7) != frame[7]) {
    ++bad_frames_;
    return;
  }
  const uint32_t guard = (uint32_t{frame[1]} << 24) | (uint32_t{frame[2]} << 16) |
                         (uint32_t{frame[3]} << 8) | frame[4];
  // The guard code is sent high byte first. Neither a wrong code nor a right one is answered; the
  // sender sees the difference only in whether later blocks are.
  if (guard != sim_.Config().manager.boot_guard_code) {
    ++guard_rejects_;
    sim_.Log("Boot loader: wrong guard code, download refused");
    return;
  }
  phase_ = Phase::BootLoader;
  erase_end_ = sim_.Now() + sim_.Config().manager.erase_ms * kNsPerMs;
  blocks_.clear();
  block_order_.clear();
  sim_.Log("Boot loader: erasing, download mode");
}

void ManagerDevice::OnBootBlock(const std::vector<uint8_t>& frame) {
  constexpr ReplyKind kKind = ReplyKind::BootAnswer;
  if (phase_ != Phase::BootLoader) return;
  if (sim_.Now() < erase_end_) return;  // still erasing: deaf
  const uint16_t crc = Crc16(frame.data(), 262);
  // Boot frames carry the CRC low byte first, the reverse of program frames, so the two checks
  // cannot be shared as they stand.
  if (frame[262] != (crc & 0xFF) || frame[263] != (crc >> 8)) {
    ++bad_frames_;
    sim_.Log("Boot loader: block with a bad CRC refused");
    Refuse(kKind);
    return;
  }
  const uint32_t address = (uint32_t{frame[1]} << 24) | (uint32_t{frame[2]} << 16) |
                           (uint32_t{frame[3]} << 8) | frame[4];
  StoreBlock(address, frame.data() + 6);
  char text[80];
  std::snprintf(text, sizeof text, "Boot loader: block at %X", address);
  sim_.Log(text);
  Answer(0x06, 0x00, 0x06, kKind);
}

void ManagerDevice::OnBootStart(const std::vector<uint8_t>& frame) {
  if (phase_ != Phase::BootLoader) return;
  const uint16_t crc = Crc16(frame.data(), 6);
  if (frame[6] != (crc & 0xFF) || frame[7] != (crc >> 8)) {
    ++bad_frames_;
    return;
  }
  BeginRestart();
}

void ManagerDevice::StoreBlock(uint32_t address, const uint8_t* data) {
  // A block sent again replaces its data but keeps its first place. Addresses 0x200, 0x100, 0x200
  // leave the order 0x200, 0x100, and Image() joins 512 bytes in that order, not by address. data
  // must point to at least 256 bytes.
  auto& block = blocks_[address];
  if (block_order_.empty() ||
      std::find(block_order_.begin(), block_order_.end(), address) == block_order_.end()) {
    block_order_.push_back(address);
  }
  std::copy(data, data + 256, block.begin());
}

std::vector<uint8_t> ManagerDevice::Image() const {
  std::vector<uint8_t> image;
  for (uint32_t address : block_order_) {
    const auto& block = blocks_.at(address);
    image.insert(image.end(), block.begin(), block.end());
  }
  return image;
}

void ManagerDevice::BeginRestart() {
  ++downloads_;
  phase_ = Phase::Restarting;
  // Drops only a partial frame; the completed one that the calling handler still refers to is
  // untouched.
  reader_.Reset();
  const ManagerConfig& config = sim_.Config().manager;
  // A configured 0 means no fixed version: the firmware then stays as it is and the application
  // goes up by one, from 65535 to 0.
  const uint16_t firmware =
      config.firmware_after_download ? config.firmware_after_download : firmware_;
  const uint16_t application = config.application_after_download
                                   ? config.application_after_download
                                   : static_cast<uint16_t>(application_ + 1);
  sim_.Log("Manager: restarting");
  // The restart begins once the answer has left.
  const Nanos end = sim_.Now() + 5 * kNsPerMs + config.restart_ms * kNsPerMs;
  // Both versions were settled when the restart began, so a SetVersions() call during it is
  // overwritten here. The stored blocks are kept, which lets Image() be read after the restart.
  sim_.Schedule(end, [this, firmware, application] {
    firmware_ = firmware;
    application_ = application;
    phase_ = Phase::Running;
    reader_.Reset();
    char text[64];
    std::snprintf(text, sizeof text, "Manager: running, versions %d / %d", firmware, application);
    sim_.Log(text);
  });
}

}  // namespace sim
