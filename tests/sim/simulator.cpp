/*
 * Runs the simulated line as a small event loop over three time-stamped queues: input bytes,
 * scheduled events and output bytes. Receive feeds bytes through Heard to the modem or the device,
 * whose replies come back through Emit, where faults are applied, and Queue, which stamps each
 * byte with its due time. AdvanceNs alone moves now_, handing over input and running events on the
 * way; TakeOutput then returns what is due.
 */
#include "sim/simulator.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace sim {

void SimConfig::UseDefaultBeds() {
  ClearBeds();
  TimerSpec bed;
  bed.type = 10;
  bed.version = 12;
  bed.max_time = 20;
  SetBeds(1, 6, bed);
  timers[2].facial = 1;
  TimerSpec intercom = bed;
  intercom.type = 18;
  SetBeds(7, 7, intercom);
  TimerSpec ir_lamp = bed;
  ir_lamp.type = 45;
  SetBeds(8, 8, ir_lamp);
}

void SimConfig::ClearBeds() {
  for (auto& timer : timers) timer = TimerSpec{};
}

void SimConfig::SetBeds(int first, int last, TimerSpec spec) {
  spec.present = true;
  for (int room = std::max(1, first); room <= std::min(kRooms, last); ++room) timers[room] = spec;
}

Simulator::Simulator(SimConfig config) : config_(std::move(config)) {
  // One slot more than kRooms lets a room number be the index. The specs are read from config_,
  // since the parameter has been moved from.
  timers_.resize(kRooms + 1);
  for (int number = 1; number <= kRooms; ++number) {
    timers_[number] = TimerUnit(number, config_.timers[number]);
  }
  manager_ = std::make_unique<ManagerDevice>(*this);
  bus_ = std::make_unique<TimerBus>(*this);
  if (config_.modem_front) modem_ = std::make_unique<ModemFront>(*this);
}

Simulator::~Simulator() = default;

void Simulator::Receive(const uint8_t* bytes, size_t count) {
  if (faults_.unplugged) return;
  if (config_.input_timing == WireTiming::Instant) {
    for (size_t i = 0; i < count; ++i) Heard(bytes[i]);
    return;
  }
  // Bytes of a second call queue behind those still on the wire: input_free_ is the moment the
  // last one ends.
  Nanos t = std::max(now_, input_free_);
  for (size_t i = 0; i < count; ++i) {
    t += kByteTimeNs;
    input_.emplace_back(t, bytes[i]);
  }
  input_free_ = t;
}

void Simulator::Receive(std::string_view text) {
  Receive(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void Simulator::Heard(uint8_t byte) {
  // Checked again, as the line may have been unplugged after the byte was queued.
  if (faults_.unplugged) return;
  if (modem_) {
    modem_->Receive(byte);
  } else {
    ToDevice(byte);
  }
}

void Simulator::ToDevice(uint8_t byte) {
  if (config_.mode == Mode::Manager) {
    manager_->Receive(byte);
  } else {
    bus_->Receive(byte);
  }
}

void Simulator::AdvanceNs(Nanos nanoseconds) {
  constexpr Nanos kNever = std::numeric_limits<Nanos>::max();
  const Nanos target = now_ + std::max<Nanos>(0, nanoseconds);
  for (;;) {
    const Nanos next_input = input_.empty() ? kNever : input_.front().first;
    const Nanos next_event = events_.empty() ? kNever : events_.begin()->first.first;
    const Nanos next = std::min(next_input, next_event);
    if (next > target) break;
    // Time stands at the item's own moment while it runs, so whatever it emits or schedules is
    // stamped from there, not from target.
    now_ = std::max(now_, next);
    if (next_input <= next_event) {
      const uint8_t byte = input_.front().second;
      input_.pop_front();
      Heard(byte);
    } else {
      auto it = events_.begin();
      auto action = std::move(it->second);
      // Removed before it runs, because the action may itself add or cancel events.
      events_.erase(it);
      action();
    }
  }
  now_ = target;
}

std::vector<uint8_t> Simulator::TakeOutput() {
  std::vector<uint8_t> due;
  while (!output_.empty() && output_.front().first <= now_) {
    due.push_back(output_.front().second);
    output_.pop_front();
  }
  return due;
}

Nanos Simulator::NextDue() const {
  Nanos next = -1;
  auto consider = [&next](Nanos t) {
    if (next < 0 || t < next) next = t;
  };
  if (!input_.empty()) consider(input_.front().first);
  if (!events_.empty()) consider(events_.begin()->first.first);
  if (!output_.empty()) consider(output_.front().first);
  return next;
}

void Simulator::Emit(std::vector<uint8_t> bytes, ReplyKind kind) {
  if (faults_.unplugged) return;
  int parts = 1;
  if (kind != ReplyKind::ModemText) {
    // A device's bytes reach the line only through a connected modem.
    if (modem_ && !modem_->Online()) return;
    // The order matters: a lost reply returns here and uses up no other fault's count.
    if (faults_.silence.Take()) {
      Log("fault: reply lost");
      return;
    }
    if (faults_.corrupt.Take()) {
      if (kind == ReplyKind::MemoryBlock && bytes.size() > 262) {
        bytes[262] ^= 0xA5;
      } else if (kind == ReplyKind::TimerReply && bytes.size() > 15) {
        bytes[15] ^= 0xA5;
      } else {
        bytes = {0x15, 0x00, 0x15};
      }
      Log("fault: reply corrupted");
    }
    // Take comes last in the condition, so that replies of other kinds don't use up the count.
    if (kind == ReplyKind::MemoryBlock && bytes.size() > 263 && faults_.swap_crc.Take()) {
      std::swap(bytes[262], bytes[263]);
      Log("fault: CRC bytes swapped");
    }
    if (faults_.short_reply.Take()) {
      const size_t cut = static_cast<size_t>(std::max(0, faults_.short_by));
      bytes.resize(bytes.size() > cut ? bytes.size() - cut : 0);
      Log("fault: reply cut short");
    }
    // Added after the cut, so short_by shortens the reply itself and not the flood.
    if (faults_.flood.Take()) {
      bytes.insert(bytes.end(), static_cast<size_t>(std::max(0, faults_.flood_bytes)),
                   faults_.flood_value);
      Log("fault: flood");
    }
    if (faults_.split.Take()) parts = std::max(1, faults_.split_parts);
  }
  sent_.push_back({now_, kind, bytes});
  Nanos start = std::max(now_ + config_.reply_delay_ms * kNsPerMs, output_free_);
  if (parts == 1) {
    Queue(bytes, start);
    return;
  }
  // Rounded up: 16 bytes in 3 parts give pieces of 6, 6 and 4. A reply with fewer bytes than parts
  // goes out one byte a piece.
  const size_t piece = (bytes.size() + parts - 1) / parts;
  for (size_t from = 0; from < bytes.size(); from += piece) {
    const size_t to = std::min(bytes.size(), from + piece);
    Queue(std::vector<uint8_t>(bytes.begin() + from, bytes.begin() + to), start);
    start = output_free_ + faults_.split_gap_ms * kNsPerMs;
  }
}

void Simulator::Queue(const std::vector<uint8_t>& bytes, Nanos start) {
  // Not earlier than the last queued byte, which keeps output_ in due order as TakeOutput needs.
  Nanos t = std::max(start, output_free_);
  for (uint8_t byte : bytes) {
    if (config_.output_timing == WireTiming::Baud9600) t += kByteTimeNs;
    output_.emplace_back(t, byte);
  }
  output_free_ = std::max(output_free_, t);
}

uint64_t Simulator::Schedule(Nanos due, std::function<void()> action) {
  // The id breaks ties in the map's key, so events due at the same moment run in the order they
  // were scheduled.
  const uint64_t id = next_event_++;
  events_.emplace(std::make_pair(std::max(due, now_), id), std::move(action));
  return id;
}

// The map is sorted by time, hence the linear search. An event that has already run is gone from
// it, and then nothing happens.
void Simulator::CancelEvent(uint64_t id) {
  for (auto it = events_.begin(); it != events_.end(); ++it) {
    if (it->first.second == id) {
      events_.erase(it);
      return;
    }
  }
}

void Simulator::Log(const std::string& text) {
  if (!OnLog) return;
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "[%10.3f] ", static_cast<double>(now_) / kNsPerSecond);
  OnLog(stamp + text);
}

}  // namespace sim
