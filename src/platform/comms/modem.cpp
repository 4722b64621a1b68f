#include "platform/comms/modem.h"

#include <cctype>
#include <utility>

#include "platform/comms/com_port.h"
#include "platform/comms/phonebook.h"
#include "platform/text/format.h"
#include "platform/ui/application.h"

std::string ExpandModemCommand(const std::string& command) {
  std::string out;
  for (size_t i = 0; i < command.size(); ++i) {
    const char c = command[i];
    // A caret not followed by a letter is kept as it stands. For "^M", 'M' is 0x4D, and 0x4D &
    // 0x1F gives 0x0D, a carriage return.
    if (c == '^' && i + 1 < command.size() &&
        std::isalpha(static_cast<unsigned char>(command[i + 1]))) {
      out.push_back(
          static_cast<char>(std::toupper(static_cast<unsigned char>(command[++i])) & 0x1F));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

TApdModem::TApdModem() {
  pause_timer_.OnTimer = [this] {
    pause_timer_.SetEnabled(false);
    Pump();
  };
}

TApdModem::~TApdModem() = default;

void TApdModem::SendCommand(const std::string& command) {
  // If something is still queued, the pause timer will carry on with it; pumping only from an
  // empty queue keeps the commands in order.
  const bool idle = pending_.empty();
  pending_ += ExpandModemCommand(command);
  if (idle) Pump();
}

void TApdModem::CancelSending() {
  pending_.clear();
  pause_timer_.SetEnabled(false);
}

// Sends up to the next pause, or starts the pause's timer.
void TApdModem::Pump() {
  if (!ComPort || !ComPort->Open()) {
    CancelSending();
    return;
  }
  // For "+++~~~ATH0^M", "+++" goes out at once, each '~' then starts one 500 ms pause, and "ATH0"
  // with its carriage return follows after about 1.5 seconds. With no '~' left, find gives npos
  // and substr takes the whole rest.
  while (!pending_.empty() && !pause_timer_.Enabled()) {
    const size_t pause = pending_.find('~');
    if (pause == 0) {
      pending_.erase(0, 1);
      pause_timer_.SetEnabled(true);
      return;
    }
    const std::string text = pending_.substr(0, pause);
    pending_.erase(0, text.size());
    ComPort->PutString(text);
  }
}

void TApdModem::Hangup() {
  StopWatching();
  SendCommand(HangupCmd);
}

void TApdModem::StartWatching() {
  if (!ComPort) return;
  if (listening_on_ != ComPort) {
    listening_on_ = ComPort;
    // An exception escaping a component event goes to the error box, as from a timer.
    ComPort->DataListeners.push_back([this, port = ComPort] {
      // The listener stays on the port it was added to, so it acts only while ComPort still points
      // there.
      if (port == ComPort) Application->Guard([this] { DataArrived(); });
    });
  }
  line_.clear();
  watching_ = true;
  DataArrived();  // what came before the listener was heard
}

void TApdModem::StopWatching() {
  watching_ = false;
  line_.clear();
}

// Takes the bytes one at a time, so that what follows the connect line stays in the
// port for the link.
void TApdModem::DataArrived() {
  uint8_t byte = 0;
  while (watching_ && ComPort && ComPort->Open() && ComPort->GetInBuffUsed() > 0 &&
         ComPort->GetBlock(&byte, 1) == 1) {
    const char c = static_cast<char>(byte);
    if (c == '\r' || c == '\n') {
      if (!line_.empty()) {
        const std::string line = line_;
        line_.clear();
        HandleLine(line);
      }
    } else if (line_.size() < 256) {
      line_.push_back(c);
    }
  }
}

// Matches by prefix after leading spaces, so "CONNECT 9600" gives mrConnect. A message set to an
// empty string is skipped, since it would otherwise match every line.
int TApdModem::Classify(const std::string& raw) const {
  size_t begin = 0;
  while (begin < raw.size() && raw[begin] == ' ') ++begin;
  const std::string line = raw.substr(begin);
  // Longer texts first where one could begin another.
  const std::pair<const std::string*, TModemResponse> table[] = {
      {&ConnectMsg, mrConnect}, {&NoCarrierMsg, mrNoCarrier}, {&NoDialToneMsg, mrNoDialtone},
      {&BusyMsg, mrBusy},       {&VoiceMsg, mrVoice},         {&ErrorMsg, mrError},
      {&RingMsg, mrRing},       {&OkMsg, mrOkResponse}};
  for (const auto& [text, response] : table) {
    if (!text->empty() && line.compare(0, text->size(), *text) == 0) return response;
  }
  return -1;
}

void TApdModem::HandleLine(const std::string& line) {
  const int response = Classify(line);
  if (response < 0) return;
  if (response == mrConnect) {
    StopWatching();
    if (OnModemIsConnected) OnModemIsConnected();
  }
  if (OnModemResponse) OnModemResponse(static_cast<TModemResponse>(response));
}

TModemDialer::TModemDialer(TApdModem& modem) : modem_(modem) {
  timer_.OnTimer = [this] {
    timer_.SetEnabled(false);
    // The action is moved out before it runs because it may call Wait, which stores a new action
    // in on_timer_.
    auto then = std::move(on_timer_);
    on_timer_ = nullptr;
    if (then) then();
  };
}

void TModemDialer::Start(const std::string& number) {
  CheckDialableNumber(number);  // the number goes into a modem command as it stands
  Stop();
  number_ = number;
  attempt_ = 0;
  modem_.OnModemResponse = [this](TModemResponse r) { Response(r); };
  StartAttempt();
}

void TModemDialer::Stop() {
  // Read before the phase is reset, since only a dial in progress needs DialCancel.
  const bool dialing = phase_ == TPhase::Dialing;
  phase_ = TPhase::Idle;
  timer_.SetEnabled(false);
  on_timer_ = nullptr;
  modem_.StopWatching();
  modem_.OnModemResponse = nullptr;
  // Any character ends a dial in progress.
  if (dialing) modem_.SendCommand(modem_.DialCancel);
}

void TModemDialer::StartAttempt() {
  ++attempt_;
  phase_ = TPhase::Init;
  Progress("Initializing modem");
  // Old input is discarded before watching starts, so an answer left from an earlier attempt is
  // not taken for the reply to InitCmd.
  if (modem_.ComPort) modem_.ComPort->FlushInBuffer();
  modem_.StartWatching();
  modem_.SendCommand(modem_.InitCmd);
  // A response handled during the calls above may already have moved the phase on; starting the
  // init wait then would replace that phase's own timer.
  if (phase_ == TPhase::Init) Wait(InitWait, [this] { Dial(); });
}

void TModemDialer::Dial() {
  phase_ = TPhase::Dialing;
  Progress("Dialing");
  // Replaces a pending init wait, so an early OK cannot be followed by a second Dial from the
  // timer.
  Wait(DialWait, [this] {
    modem_.SendCommand(modem_.DialCancel);
    Failed("No answer");
  });
  modem_.SendCommand(modem_.DialCmd + number_ + modem_.DialTerm);
}

// What a response means depends on the phase. During Init only OK and an error count, so a stray
// BUSY is ignored; while waiting to redial or idle, none has an effect.
void TModemDialer::Response(TModemResponse response) {
  if (phase_ == TPhase::Init) {
    if (response == mrOkResponse) Dial();
    if (response == mrError) Failed("Modem error", AbortOn & mdAbortOnError);
    return;
  }
  if (phase_ != TPhase::Dialing) return;
  switch (response) {
    case mrConnect:
      phase_ = TPhase::Idle;
      timer_.SetEnabled(false);
      on_timer_ = nullptr;
      modem_.OnModemResponse = nullptr;
      Progress("Connected");
      if (OnConnect) OnConnect();
      break;
    case mrBusy:
      Failed("Busy");
      break;
    case mrVoice:
      Failed("Voice");
      break;
    case mrNoCarrier:
      Failed("No carrier");
      break;
    case mrNoDialtone:
      Failed("No dial tone", AbortOn & mdAbortOnNoDialtone);
      break;
    case mrError:
      Failed("Modem error", AbortOn & mdAbortOnError);
      break;
    default:
      break;
  }
}

void TModemDialer::Failed(const std::string& reason, bool abort) {
  modem_.StopWatching();
  // attempt_ already counts the try that failed: with MaxAttempts at 10, the ninth failure
  // schedules a redial and the tenth gives up. A set abort flag gives up at once, whatever the
  // count.
  if (abort || attempt_ >= MaxAttempts) {
    phase_ = TPhase::Idle;
    timer_.SetEnabled(false);
    on_timer_ = nullptr;
    modem_.OnModemResponse = nullptr;
    Progress(abort ? reason : reason + ": no more attempts");
    if (OnGiveUp) OnGiveUp(reason);
    return;
  }
  phase_ = TPhase::Waiting;
  Progress(Format("%s: redialing in %d s", reason.c_str(), RetryWait));
  Wait(RetryWait, [this] { StartAttempt(); });
}

// There is one timer and one stored action, so a new wait replaces the one before it. Zero or
// negative seconds become 1 ms, which still runs the action from the timer rather than inside the
// caller.
void TModemDialer::Wait(int seconds, std::function<void()> then) {
  on_timer_ = std::move(then);
  timer_.SetEnabled(false);
  timer_.SetInterval(seconds > 0 ? seconds * 1000 : 1);
  timer_.SetEnabled(true);
}

void TModemDialer::Progress(const std::string& state) {
  if (OnProgress) OnProgress(state);
}
