// The AT modem's response reading on arbitrary line bytes, delivered in pieces of
// the input's choosing. Lines end at a carriage return or line feed, empty ones
// are skipped and a line keeps its first 256 characters; a line reports the
// response whose text it begins with (after blanks), the longest where several
// do, and nothing else; at CONNECT the modem stops watching, says so before it
// reports the response, and leaves every byte after that line's end in the port.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_reach.h"
#include "platform/comms/com_port.h"
#include "platform/comms/modem.h"
#include "platform/ui/application.h"
#include "support/app_env.h"
#include "support/memory_port.h"
#include "support/window_guard.h"

namespace {

struct Expected {
  std::vector<int> responses;
  size_t after_connect = std::string::npos;  // offset of the first byte the link gets
};

int Response(const TApdModem& m, const std::string& raw) {
  const std::string line = raw.substr(std::min(raw.find_first_not_of(' '), raw.size()));
  const std::pair<std::string, int> texts[] = {
      {m.OkMsg, mrOkResponse},       {m.ConnectMsg, mrConnect},
      {m.BusyMsg, mrBusy},           {m.VoiceMsg, mrVoice},
      {m.NoCarrierMsg, mrNoCarrier}, {m.NoDialToneMsg, mrNoDialtone},
      {m.ErrorMsg, mrError},         {m.RingMsg, mrRing}};
  int best = -1;
  size_t best_length = 0;
  for (const auto& [text, response] : texts) {
    if (line.rfind(text, 0) == 0 && text.size() > best_length) {
      best = response;
      best_length = text.size();
    }
  }
  return best;
}

Expected Model(const TApdModem& m, const std::vector<uint8_t>& bytes) {
  Expected e;
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = static_cast<char>(bytes[i]);
    if (c != '\r' && c != '\n') {
      if (line.size() < 256) line += c;
      continue;
    }
    if (line.empty()) continue;
    const int r = Response(m, line);
    line.clear();
    if (r < 0) continue;
    e.responses.push_back(r);
    if (r == mrConnect) {
      e.after_connect = i + 1;
      break;
    }
  }
  return e;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  UseTestFolders();  // whatever the port looks up, nothing of the user's is read
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Application->Initialize(*argc, *argv);
  InstallWindowGuard(AbortOnUnansweredWindow);
  std::atexit([] {
    Application->Finalize();  // before the exit handlers of Qt's own
    RemoveTestFolders();
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  TApdComPort port;
  port.SetComNumber(1);
  port.SetDeviceOverride("/dev/fuzz-modem");
  MemoryComDevice* line = AttachMemoryDevice(port);
  port.SetOpen(true);
  TApdModem modem;
  modem.ComPort = &port;
  std::vector<int> heard;
  bool connected_first = false;
  modem.OnModemIsConnected = [&] { connected_first = heard.empty() || heard.back() != mrConnect; };
  modem.OnModemResponse = [&](TModemResponse r) { heard.push_back(r); };
  modem.StartWatching();

  std::vector<uint8_t> sent;
  while (in.remaining_bytes() > 0) {
    const size_t piece = in.ConsumeIntegralInRange<size_t>(1, 64);
    const std::vector<uint8_t> bytes = in.ConsumeBytes<uint8_t>(piece);
    sent.insert(sent.end(), bytes.begin(), bytes.end());
    line->Deliver(bytes);
  }

  const Expected e = Model(modem, sent);
  Check(heard == e.responses);
  if (e.after_connect != std::string::npos) {
    Check(connected_first);
    const size_t rest = sent.size() - e.after_connect;
    Check((port.GetInBuffUsed() > 0) == (rest > 0));
    std::vector<uint8_t> got(rest);
    size_t have = 0;
    while (have < rest) {
      const int n = port.GetBlock(got.data() + have, static_cast<int>(rest - have));
      if (n <= 0) break;
      have += static_cast<size_t>(n);
    }
    Check(have == rest && std::equal(got.begin(), got.end(),
                                     sent.begin() + static_cast<std::ptrdiff_t>(e.after_connect)));
    Reached(rest > 0 ? "connect-then-link-bytes" : "connect");
    line->Deliver(std::vector<uint8_t>{'O', 'K', '\r'});  // the line is the link's now
    Check(heard.size() == e.responses.size());
  } else {
    Check(port.GetInBuffUsed() == 0);
  }
  for (int r : heard) Reached("response-" + std::to_string(r));
  port.SetOpen(false);
  return 0;
}
