/*
 * Turns velto-sim's argument list into a ProgramOptions and holds the help text. ParseOptions
 * walks the arguments once, left to right, and writes each setting straight into the caller's
 * struct, so a repeated setting ends with its last value while beds add up. The small parsers
 * above it check one piece of text each and report failure only by returning false; ParseOptions
 * puts the message into words. Numbers pass through ToLong, which does the range checks, apart
 * from versions written with a point. Nothing is undone on failure, so after a false result the
 * struct may be partly filled.
 */
#include "sim/sim_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace sim {
namespace {

// Accepts text only when all of it is one number within min and max, both included; *value keeps
// its old content on failure. Callers rely on the range check when they cast the result to a
// narrower type.
bool ToLong(const std::string& text, long min, long max, long* value, int base = 10) {
  if (text.empty()) return false;
  // strtol sets errno on overflow but does not clear it on success, so an old error would
  // otherwise look like a new one.
  errno = 0;
  char* end = nullptr;
  const long parsed = std::strtol(text.c_str(), &end, base);
  // errno catches numbers too large for a long, and the end pointer catches leftovers: "12x" stops
  // at 'x' and is refused, as is "x", where nothing was converted.
  if (errno != 0 || *end != '\0' || parsed < min || parsed > max) return false;
  *value = parsed;
  return true;
}

// "8.50" or "850": a version times 100.
bool ToVersion(const std::string& text, uint16_t* value) {
  // Without a point the number is taken as already multiplied: "850" is 8.50, but "8" is 0.08, not
  // 8.00.
  if (text.find('.') == std::string::npos) {
    long parsed = 0;
    if (!ToLong(text, 0, 65535, &parsed)) return false;
    *value = static_cast<uint16_t>(parsed);
    return true;
  }
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  // 655.35 is the largest version whose hundredfold, 65535, fits the 16-bit field. The product is
  // rounded rather than cut because decimals are inexact in binary: 0.29 * 100 comes out just
  // below 29 and would be cut to 28.
  if (*end != '\0' || parsed < 0 || parsed > 655.35) return false;
  *value = static_cast<uint16_t>(std::lround(parsed * 100));
  return true;
}

// Keeps empty pieces and returns at least one part, even for empty text, so callers may read
// parts[0] unchecked. "3:" gives "3" and "", and the empty piece is then refused by ToLong.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : text) {
    if (c == separator) {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

// ROOMS[:TYPE[:VERSION[:MAXTIME[:FACIAL]]]], ROOMS = N or A-B.
bool ParseBed(const std::string& text, SimConfig* config) {
  // For example, "3-5:45" puts type 45 into rooms 3, 4 and 5, with the version, maximum time and
  // facial values left at TimerSpec's defaults.
  const std::vector<std::string> parts = Split(text, ':');
  // Rooms plus four fields; this limit also keeps the index into the fields array below within
  // bounds.
  if (parts.size() > 5) return false;
  long first = 0, last = 0;
  // Splitting at the first dash makes the odd forms fail in ToLong: "-3" and "3-" leave an empty
  // side, and "1-2-3" leaves "2-3", which is not a number.
  const size_t dash = parts[0].find('-');
  if (dash == std::string::npos) {
    if (!ToLong(parts[0], 1, kRooms, &first)) return false;
    last = first;
  } else if (!ToLong(parts[0].substr(0, dash), 1, kRooms, &first) ||
             !ToLong(parts[0].substr(dash + 1), 1, kRooms, &last) || last < first) {
    return false;
  }
  TimerSpec spec;
  long value = 0;
  // Same order as the text after the rooms: parts[1] goes to fields[0], the type. A new field must
  // be added at the same place in both, and the size limit above raised.
  uint8_t* fields[] = {&spec.type, &spec.version, &spec.max_time, &spec.facial};
  for (size_t i = 1; i < parts.size(); ++i) {
    // Each target is one byte, hence 0 to 255. A field cannot be skipped by leaving it empty:
    // "3::12" is refused.
    if (!ToLong(parts[i], 0, 255, &value)) return false;
    *fields[i - 1] = static_cast<uint8_t>(value);
  }
  // Reached only when every part was valid, so a bad text never sets some of its rooms.
  config->SetBeds(static_cast<int>(first), static_cast<int>(last), spec);
  return true;
}

// The match is exact, including case; for an unknown name *result is left alone.
bool ParseDialResult(const std::string& text, DialResult* result) {
  static const struct {
    const char* name;
    DialResult result;
  } names[] = {{"connect", DialResult::Connect},      {"busy", DialResult::Busy},
               {"no-carrier", DialResult::NoCarrier}, {"no-dialtone", DialResult::NoDialtone},
               {"voice", DialResult::Voice},          {"error", DialResult::Error},
               {"no-answer", DialResult::NoAnswer}};
  for (const auto& entry : names) {
    if (text == entry.name) {
      *result = entry.result;
      return true;
    }
  }
  return false;
}

// KIND[:COUNT]
bool ParseFault(const std::string& text, ProgramOptions* options) {
  const std::vector<std::string> parts = Split(text, ':');
  if (parts.size() > 2) return false;
  // Without a count the fault hits every reply, which is what -1 means in Fault. "corrupt:3" hits
  // the next three, and a count of 0 turns the fault off again.
  long count = -1;
  if (parts.size() == 2 && !ToLong(parts[1], -1, 1000000, &count)) return false;
  const std::string& kind = parts[0];
  FaultSet& faults = options->faults;
  Fault* fault = nullptr;
  // At most one of these names matches; the pointer stays null for the kinds that have no counter,
  // handled further down.
  if (kind == "silence") fault = &faults.silence;
  if (kind == "corrupt") fault = &faults.corrupt;
  if (kind == "swap-crc") fault = &faults.swap_crc;
  if (kind == "short") fault = &faults.short_reply;
  if (kind == "split") fault = &faults.split;
  if (kind == "flood") fault = &faults.flood;
  if (fault) {
    fault->count = static_cast<int>(count);
    return true;
  }
  // This kind is not part of FaultSet: it sets the same field as --busy-polls, so whichever of the
  // two comes later wins. It takes no count, and "busy:2" falls through to the refusal.
  if (parts.size() == 1 && kind == "busy") {
    options->config.manager.gather_busy_polls = -1;
    return true;
  }
  if (parts.size() == 1 && kind == "unplugged") {
    faults.unplugged = true;
    return true;
  }
  return false;
}

}  // namespace

// Writes only what the arguments name, so *options must arrive holding its defaults. Parsing stops
// at the first bad argument, but not at --help: a bad option after it still makes the result
// false.
bool ParseOptions(const std::vector<std::string>& args, ProgramOptions* options,
                  std::string* error) {
  // Set once the default rooms have been dropped, so that later --bed options add to the earlier
  // ones instead of clearing them.
  bool beds_given = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::string value;
    bool has_value = false;
    const size_t equals = name.find('=');
    // Cuts "--name=value" at the first '=', so the value may itself contain one. Short options are
    // not cut: "-v=1" stays whole and ends as an unknown option.
    if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
      has_value = true;
    }
    // Gets the option's value, from behind the '=' or else from the next argument. In the second
    // case it advances the loop's own index, so that the value is not read as an option
    // afterwards. The next argument is taken whatever it looks like, which lets "--busy-polls -1"
    // work.
    auto take = [&](std::string* out) {
      if (has_value) {
        *out = value;
        return true;
      }
      if (i + 1 >= args.size()) return false;
      *out = args[++i];
      return true;
    };
    // Returns false in every case so that callers can write "return bad(...)". An empty text
    // selects the wording for an unknown option.
    auto bad = [&](const std::string& what) {
      *error = what.empty() ? "bad option " + args[i] : "bad value for " + name + ": " + what;
      return false;
    };
    // The limits passed in must fit an int, since the parsed long is cast without a further check.
    auto int_option = [&](int* target, long min, long max) {
      std::string text;
      long parsed = 0;
      if (!take(&text)) return bad("missing");
      if (!ToLong(text, min, max, &parsed)) return bad(text);
      *target = static_cast<int>(parsed);
      return true;
    };
    auto version_option = [&](uint16_t* target) {
      std::string text;
      if (!take(&text)) return bad("missing");
      if (!ToVersion(text, target)) return bad(text);
      return true;
    };
    SimConfig& config = options->config;
    FaultSet& faults = options->faults;
    std::string text;
    // Carries the result of int_option and version_option to the check after the chain; the other
    // branches return directly on failure.
    bool ok = true;
    if (name == "--help" || name == "-h") {
      options->help = true;
    } else if (name == "--mode") {
      if (!take(&text)) return bad("missing");
      if (text == "manager") {
        config.mode = Mode::Manager;
      } else if (text == "direct") {
        config.mode = Mode::DirectTimers;
      } else {
        return bad(text);
      }
    } else if (name == "--modem") {
      config.modem_front = true;
    } else if (name == "--bed") {
      if (!take(&text)) return bad("missing");
      // "--bed 1 --bed 3-4" leaves timers in rooms 1, 3 and 4 only: the first option clears the
      // default set, the second adds to it.
      if (!beds_given) config.ClearBeds();
      beds_given = true;
      if (!ParseBed(text, &config)) return bad(text);
    } else if (name == "--no-beds") {
      config.ClearBeds();
      // Counts as beds given, so a --bed after this one starts from the empty set; one before it
      // is dropped.
      beds_given = true;
    } else if (name == "--firmware") {
      ok = version_option(&config.manager.firmware);
    } else if (name == "--application") {
      ok = version_option(&config.manager.application);
    } else if (name == "--after-firmware") {
      ok = version_option(&config.manager.firmware_after_download);
    } else if (name == "--after-application") {
      ok = version_option(&config.manager.application_after_download);
    } else if (name == "--instant") {
      options->paced = false;
    } else if (name == "--paced-input") {
      options->paced_input = true;
    } else if (name == "--reply-delay-ms") {
      ok = int_option(&config.reply_delay_ms, 0, 60000);
    } else if (name == "--fan-seconds") {
      ok = int_option(&config.session.fan_seconds, 0, 86400);
    } else if (name == "--dirty-seconds") {
      ok = int_option(&config.session.dirty_seconds, 0, 86400);
    } else if (name == "--button-wait-seconds") {
      ok = int_option(&config.session.button_wait_seconds, -1, 86400);
    } else if (name == "--minute-ms") {
      // With 1000, a 20-minute session is over in 20 seconds. Zero is refused.
      ok = int_option(&config.session.minute_ms, 1, 3600000);
    } else if (name == "--busy-polls") {
      ok = int_option(&config.manager.gather_busy_polls, -1, 1000000);
    } else if (name == "--restart-ms") {
      ok = int_option(&config.manager.restart_ms, 0, 600000);
    } else if (name == "--scan-ms") {
      ok = int_option(&config.manager.scan_ms, 0, 600000);
    } else if (name == "--auto-address-ms") {
      ok = int_option(&config.manager.auto_address_ms, 0, 600000);
    } else if (name == "--erase-ms") {
      ok = int_option(&config.manager.erase_ms, 0, 600000);
    } else if (name == "--guard-code") {
      long parsed = 0;
      if (!take(&text)) return bad("missing");
      // The prefix is optional, and the digits are read as hexadecimal either way: "10" means 16.
      if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0) text = text.substr(2);
      // The upper limit needs a long wider than 32 bits, as on 64-bit Linux.
      if (!ToLong(text, 0, 0xFFFFFFFFL, &parsed, 16)) return bad(text);
      config.manager.boot_guard_code = static_cast<uint32_t>(parsed);
    } else if (name == "--connect-delay-ms") {
      ok = int_option(&config.modem.connect_delay_ms, 0, 600000);
    } else if (name == "--dial-result") {
      if (!take(&text)) return bad("missing");
      if (!ParseDialResult(text, &config.modem.dial_result)) return bad(text);
    } else if (name == "--escape-guard-ms") {
      ok = int_option(&config.modem.escape_guard_ms, 0, 60000);
    } else if (name == "--escape-guard-before-ms") {
      ok = int_option(&config.modem.escape_guard_before_ms, 0, 60000);
    } else if (name == "--no-echo") {
      config.modem.echo = false;
    } else if (name == "--fault") {
      if (!take(&text)) return bad("missing");
      if (!ParseFault(text, options)) return bad(text);
    } else if (name == "--short-by") {
      // This and the three options after it only shape a fault; the fault itself stays off until
      // --fault gives it a count. The order on the command line does not matter, as they fill
      // separate fields. 264 is the length of a memory block.
      ok = int_option(&faults.short_by, 0, 264);
    } else if (name == "--split-parts") {
      ok = int_option(&faults.split_parts, 1, 264);
    } else if (name == "--split-gap-ms") {
      ok = int_option(&faults.split_gap_ms, 0, 60000);
    } else if (name == "--flood-bytes") {
      ok = int_option(&faults.flood_bytes, 0, 1000000);
    } else if (name == "--link") {
      // An empty path is refused because sim_main reads an empty link as "make no link".
      if (!take(&options->link) || options->link.empty()) return bad("missing");
    } else if (name == "--verbose" || name == "-v") {
      options->verbose = true;
    } else {
      return bad("");
    }
    // The message is already in *error here, put there by bad.
    if (!ok) return false;
  }
  return true;
}

// The defaults and limits in this text are typed by hand, so a change in sim_config.h, FaultSet or
// the option chain above has to be repeated here.
std::string UsageText() {
  // In a raw string, line breaks and quotes are kept as typed; a closing parenthesis directly
  // followed by a double quote would end it early.
  return R"(Usage: velto-sim [options]

Simulates the far end of the Velto 2000 console's serial line on a pseudo-terminal:
a Manager with its timers (or the timers of direct mode), optionally behind an AT
modem. Prints the pseudo-terminal's path on stdout (one line), then serves it until
interrupted (SIGINT, SIGTERM). Point the console's COM port at that path.

Devices:
  --mode manager|direct     a Manager (default) or the timer bus of direct mode
  --modem                   an AT modem in front (ATZ, ATE1Q0X1V1, ATDT, ATA, +++, ATH0)
  --bed ROOMS[:TYPE[:VERSION[:MAXTIME[:FACIAL]]]]
                            timers in ROOMS (N or A-B, 1..64); repeatable; the first
                            --bed replaces the default set (rooms 1-6 type 10, room 2
                            facial, room 7 type 18 intercom, room 8 type 45; version 12,
                            20 minutes); TYPE default 10, VERSION 12, MAXTIME 20, FACIAL 0
  --no-beds                 no timers at all
  --firmware V              Manager firmware version, 8.50 or 850 (default 8.50);
                            below 2.00 the old generation with its boot loader
  --application V           Manager application version (default 2.20; 0 = no program)
  --after-firmware V        firmware after a download (default unchanged)
  --after-application V     application after a download (default one more)

Behaviour:
  --fan-seconds N           cool-down after a session (default 120)
  --dirty-seconds N         dirty room after the cool-down (default 120)
  --button-wait-seconds N   start mode 2 waits in Pause (default 10; -1 forever)
  --minute-ms N             length of a minute of the delay and the session (default
                            60000); the times reported are the real seconds left
  --busy-polls N            ready polls answered busy per bed parameter gather (default 2)
  --restart-ms N            silence after a program start (default 15000)
  --scan-ms N               status 99 after a rescan (default 3000)
  --auto-address-ms N       status 99 after an auto address (default 5000)
  --erase-ms N              boot loader erasing after enter-download (default 2000)
  --guard-code HEX          boot loader guard code (default 5A37A5C3)
  --reply-delay-ms N        turnaround before each reply (default 0)
  --instant                 send replies at once instead of at 9600 baud
  --paced-input             hear the console's bytes at 9600 baud too (a pseudo-terminal
                            passes them at once)

Modem:
  --dial-result R           connect (default), busy, no-carrier, no-dialtone, voice,
                            error, no-answer
  --connect-delay-ms N      dial to result (default 2000)
  --escape-guard-ms N       silence after "+++" (default 1000)
  --escape-guard-before-ms N  silence wanted before "+++" (default 0: none)
  --no-echo                 command echo off after ATZ

Faults (COUNT = how many replies, default every one):
  --fault silence[:COUNT]   replies lost
  --fault corrupt[:COUNT]   bad CRC or sum; 3-byte answers refused (15 00 15)
  --fault swap-crc[:COUNT]  memory blocks with their CRC bytes swapped
  --fault short[:COUNT]     replies --short-by N bytes short (default 1)
  --fault split[:COUNT]     replies in --split-parts N pieces (default 3)
                            --split-gap-ms N apart (default 150)
  --fault flood[:COUNT]     --flood-bytes N bytes (default 1024) after each reply
  --fault busy              the Manager stays busy at bed parameter gathers
  --fault unplugged         nothing answers

Other:
  --link PATH               also make PATH a symbolic link to the pseudo-terminal; only
                            a link to a pseudo-terminal there is replaced (anything else:
                            velto-sim will not start), and PATH is removed at exit while
                            it still points at this simulator's terminal
  --verbose                 log every frame and action on stderr
  --help                    this text
)";
}

}  // namespace sim
