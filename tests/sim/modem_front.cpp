/*
 * Emulates an AT modem between the line and the simulated device. Receive records each byte, then
 * handles it by state: command text is gathered into a line and run at the carriage return, a byte
 * during dialing aborts the call, and online bytes go to the device. Calls and the "+++" escape
 * finish in events scheduled on the simulator, so state can change between bytes.
 */
#include "sim/modem_front.h"

#include <cctype>
#include <string>

#include "sim/simulator.h"

namespace sim {
namespace {

constexpr Nanos kPiecePause = 5 * kNsPerMs;

}  // namespace

ModemFront::ModemFront(Simulator& sim) : sim_(sim) { Reset(); }

// Shared by the constructor and ATZ. Since quiet goes off and verbose on here, a plain ATZ is
// answered with a worded OK even after ATQ1V0.
void ModemFront::Reset() {
  echo_ = sim_.Config().modem.echo;
  quiet_ = false;
  verbose_ = true;
}

void ModemFront::Receive(uint8_t byte) {
  const Nanos now = sim_.Now();
  Record(byte, now);
  switch (state_) {
    case State::Command:
    case State::OnlineCommand:
      CommandByte(byte);
      break;
    case State::Dialing:
      // Any character aborts the call attempt.
      sim_.CancelEvent(call_event_);
      call_event_ = 0;
      state_ = State::Command;
      sim_.Log("Modem: dial aborted");
      Result("NO CARRIER", 3);
      break;
    case State::Online:
      OnlineByte(byte);
      break;
  }
  // Set only after the handler ran, so OnlineByte still sees the previous byte's time when it
  // measures silence.
  last_byte_ = now;
}

void ModemFront::Record(uint8_t byte, Nanos now) {
  // The gap runs from the piece's last byte, and a gap of exactly 5 ms does not split.
  if (received_.empty() || now - received_.back().until > kPiecePause) {
    received_.push_back({now, now, std::string()});
  }
  received_.back().until = now;
  received_.back().bytes.push_back(static_cast<char>(byte));
}

std::string ModemFront::ReceivedText() const {
  std::string text;
  for (const auto& piece : received_) text += piece.bytes;
  return text;
}

void ModemFront::CommandByte(uint8_t byte) {
  // Echo precedes handling, so the echoed carriage return goes out ahead of the reply, and ATE0
  // itself is still echoed if echo was on.
  if (echo_) sim_.Emit({byte}, ReplyKind::ModemText);
  if (byte == '\r') {
    const std::string line = line_;
    line_.clear();
    RunCommandLine(line);
  } else if (byte == '\n') {
    // ignored
  } else if (byte == 0x08) {
    if (!line_.empty()) line_.pop_back();
  } else if (line_.size() >= 2) {
    if (line_.size() < 256) line_.push_back(static_cast<char>(byte));
  } else {
    // Hunting for "AT": whatever comes before it is dropped.
    const char c = static_cast<char>(std::toupper(byte));
    // A repeated A restarts the match, so "xAAT" still yields "AT".
    if (c == 'A') {
      line_.assign(1, 'A');
    } else if (c == 'T' && line_ == "A") {
      line_.push_back(static_cast<char>(byte));
    } else {
      line_.clear();
    }
  }
}

// Holds back up to three pluses until it is known whether they are an escape. Any other byte, or a
// fourth plus, shows they were data and releases them first, so the device gets the bytes in
// order.
void ModemFront::OnlineByte(uint8_t byte) {
  const Nanos now = sim_.Now();
  if (byte == '+' && held_pluses_ < 3) {
    if (held_pluses_ == 0) {
      const int guard_before = sim_.Config().modem.escape_guard_before_ms;
      const Nanos silence = last_byte_ < 0 ? now + 1 : now - last_byte_;
      // A plus too close behind other data cannot begin an escape, so it passes straight on; a
      // guard of 0 turns this test off.
      if (guard_before > 0 && silence < guard_before * kNsPerMs) {
        sim_.ToDevice(byte);
        return;
      }
      before_pluses_ = last_byte_;
      first_plus_ = now;
    }
    ++held_pluses_;
    if (held_pluses_ == 3) {
      third_plus_ = now;
      const Nanos due = now + sim_.Config().modem.escape_guard_ms * kNsPerMs;
      // With a 1000 ms guard and the third plus at 5000 ms, this runs at 6000 ms unless a byte
      // arrives first and cancels it. The pluses are then dropped, not sent to the device.
      escape_event_ = sim_.Schedule(due, [this] {
        escape_event_ = 0;
        if (state_ != State::Online || held_pluses_ != 3) return;
        held_pluses_ = 0;
        state_ = State::OnlineCommand;
        escapes_.push_back(
            {third_plus_, before_pluses_ < 0 ? first_plus_ : first_plus_ - before_pluses_});
        sim_.Log("Modem: escape, command mode");
        Result("OK", 0);
      });
    }
    return;
  }
  FlushHeldPluses();
  sim_.ToDevice(byte);
}

void ModemFront::FlushHeldPluses() {
  if (escape_event_) {
    sim_.CancelEvent(escape_event_);
    escape_event_ = 0;
  }
  for (; held_pluses_ > 0; --held_pluses_) sim_.ToDevice('+');
}

void ModemFront::RunCommandLine(const std::string& raw) {
  size_t begin = 0;
  while (begin < raw.size() && raw[begin] == ' ') ++begin;
  const std::string line = raw.substr(begin);
  if (line.size() < 2 || std::toupper(static_cast<unsigned char>(line[0])) != 'A' ||
      std::toupper(static_cast<unsigned char>(line[1])) != 'T') {
    return;  // not a command: ignored
  }
  commands_.push_back({sim_.Now(), line});
  sim_.Log("Modem: " + line);
  size_t i = 2;
  // Reads digits at i and moves past them; no digits give 0, so ATE means ATE0.
  auto number = [&]() {
    int value = 0;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) {
      value = value * 10 + (line[i++] - '0');
    }
    return value;
  };
  // Commands run left to right and share one final OK; an unknown letter ends the line with ERROR,
  // while settings already changed stay.
  while (i < line.size()) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(line[i++])));
    switch (c) {
      case ' ':
        break;
      case 'Z':
        number();
        if (CarrierUp()) {
          ++hang_ups_;
          state_ = State::Command;
        }
        Reset();
        break;
      case 'E':
        echo_ = number() != 0;
        break;
      case 'Q':
        quiet_ = number() != 0;
        break;
      case 'V':
        verbose_ = number() != 0;
        break;
      case 'X':
      case 'M':
      case 'L':
      case 'B':
        number();
        break;
      case '&':
        if (i < line.size()) ++i;
        number();
        break;
      // For S7=45, 7 and then 45 are read and discarded, as registers are not kept.
      case 'S':
        number();
        if (i < line.size() && (line[i] == '=' || line[i] == '?')) {
          ++i;
          number();
        }
        break;
      case 'H':
        number();
        if (CarrierUp()) {
          ++hang_ups_;
          sim_.Log("Modem: hung up");
        }
        state_ = State::Command;
        break;
      case 'O':
        if (state_ != State::OnlineCommand) {
          Result("NO CARRIER", 3);
          return;
        }
        state_ = State::Online;
        Result(sim_.Config().modem.connect_text, 1);
        return;
      // The rest of the line is the number: "T0,55-12" is stored as "05512". No OK follows, since
      // the call's own result is the reply.
      case 'D': {
        std::string dialed;
        for (; i < line.size(); ++i) {
          const char d = line[i];
          if (std::isdigit(static_cast<unsigned char>(d)) || d == '*' || d == '#') dialed += d;
        }
        dialed_.push_back(dialed);
        DialResult result = sim_.Config().modem.dial_result;
        if (!queued_results_.empty()) {
          result = queued_results_.front();
          queued_results_.pop_front();
        }
        StartCall(result);
        return;
      }
      case 'A':
        StartCall(sim_.Config().modem.answer_result);
        return;
      default:
        Result("ERROR", 4);
        return;
    }
  }
  Result("OK", 0);
}

// Only marks the call as dialing; the outcome comes from the event, which a byte received
// meanwhile cancels.
void ModemFront::StartCall(DialResult result) {
  held_pluses_ = 0;
  state_ = State::Dialing;
  if (result == DialResult::NoAnswer) return;  // rings on until a key aborts it
  const Nanos due = sim_.Now() + sim_.Config().modem.connect_delay_ms * kNsPerMs;
  call_event_ = sim_.Schedule(due, [this, result] {
    call_event_ = 0;
    if (result == DialResult::Connect) {
      state_ = State::Online;
      last_byte_ = sim_.Now();  // the guard before "+++" counts from the connection
      sim_.Log("Modem: connected");
      Result(sim_.Config().modem.connect_text, 1);
    } else {
      state_ = State::Command;
      ResultFor(result);
    }
  });
}

void ModemFront::ResultFor(DialResult result) {
  switch (result) {
    case DialResult::Connect:
      Result(sim_.Config().modem.connect_text, 1);
      break;
    case DialResult::Busy:
      Result("BUSY", 7);
      break;
    case DialResult::NoCarrier:
    case DialResult::NoAnswer:
      Result("NO CARRIER", 3);
      break;
    case DialResult::NoDialtone:
      Result("NO DIALTONE", 6);
      break;
    case DialResult::Voice:
      Result("VOICE", 8);
      break;
    case DialResult::Error:
      Result("ERROR", 4);
      break;
  }
}

// ATV0 turns "OK" framed by line breaks into "0" and a carriage return; ATQ1 suppresses results
// but not the echo.
void ModemFront::Result(const std::string& verbose, int numeric) {
  if (quiet_) return;
  const std::string text = verbose_ ? "\r\n" + verbose + "\r\n" : std::to_string(numeric) + "\r";
  sim_.Emit(std::vector<uint8_t>(text.begin(), text.end()), ReplyKind::ModemText);
}

// Clears held pluses and the pending escape, so neither carries over into the next call.
void ModemFront::RemoteHangUp() {
  if (!CarrierUp()) return;
  held_pluses_ = 0;
  if (escape_event_) sim_.CancelEvent(escape_event_);
  escape_event_ = 0;
  state_ = State::Command;
  sim_.Log("Modem: far end hung up");
  Result("NO CARRIER", 3);
}

}  // namespace sim
