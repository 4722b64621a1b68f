// The order of the engine's states. A failed reply wait steps the engine back one
// state, so that the request goes out again: each wait state must come right after
// the state that sends its request. The waits are found from the registered steps
// themselves, by running each on a silent line whose wait has run out.
#include <algorithm>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/protocol.h"
#include "engine/step_table.h"
#include "engine_fixture.h"
#include "platform/text/format.h"
#include "windows/manager_restart.h"
#include "windows/parameter_form.h"
#include "windows/status_form.h"
#include "windows/velto_direct.h"

namespace {

// Test-only steps of this program are numbered from here on.
constexpr int32_t kTestStatesFrom = 9000;

using TFrameHead = std::vector<uint8_t>;

// The first bytes of the request that a wait state's reply answers.
TFrameHead MemoryRead(uint16_t address) {
  return {kMemoryRequestStart, 0, 0, static_cast<uint8_t>(address & 0xFF),
          static_cast<uint8_t>(address >> 8)};
}
TFrameHead Command(uint8_t code) { return {kCommandFrameStart, code}; }
TFrameHead Command(uint8_t code, uint8_t op1, uint8_t op2) {
  return {kCommandFrameStart, code, op1, op2};
}
TFrameHead TimerCommand(uint8_t command) { return {kTimerFrameStart, kTimerFrameStart, command}; }
TFrameHead ProgramFrame(uint16_t address, uint8_t o5) {
  return {kProgramFrameStart,
          0,
          kProgramOpStopOrBlock,
          static_cast<uint8_t>(address & 0xFF),
          static_cast<uint8_t>(address >> 8),
          o5};
}

// The probes run for a Manager of the new generations, a download at this address.
constexpr int32_t kProbeFirmware = 700;
constexpr int32_t kProbeApplication = 300;
constexpr int32_t kProbeAddress = 0x4000;

std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string text;
  for (const uint8_t b : bytes) text += Format(text.empty() ? "%02X" : " %02X", b);
  return text;
}

struct TRequest {
  int32_t sender;
  TFrameHead head;
};

struct TStateRange {
  int32_t first;
  int32_t last;
  // Each wait state of the range, with the state that sends its request and that request.
  std::map<int32_t, TRequest> waits;
};

// Every state with a step, range by range; 0, 3 and 11 have none.
const TStateRange kRanges[] = {
    {esStart, esStart, {}},
    {2, 2, {}},
    {esConnected, esConnected, {}},
    {10, 10, {}},
    {esManagerStart,
     esManagerPoll,
     {{101, {100, MemoryRead(addrMgrInfo)}},
      {103, {102, MemoryRead(addrType)}},
      {105, {104, MemoryRead(addrMaxTime)}},
      {107, {106, MemoryRead(addrVersion)}},
      {109, {108, MemoryRead(addrFacial)}},
      {111, {110, MemoryRead(addrStatus)}},
      {113, {112, MemoryRead(addrTime)}}}},
    {esSendCommand, 121, {{121, {120, Command(cmdRescanTimers)}}}},
    {125, 128, {}},
    {esDownload,
     136,
     {{132, {131, ProgramFrame(kProgramStopAddress, kProgramO5StopStart)}},
      {134, {133, ProgramFrame(kProbeAddress, kProgramO5Block)}}}},
    // 140 waits out the boot loader's erase and reads no reply.
    {140, 145, {{142, {141, {kBootBlockStart, 0, 0, kProbeAddress >> 8, kProbeAddress & 0xFF}}}}},
    {esReadManagerParams, 151, {{151, {150, MemoryRead(addrManagerParams)}}}},
    {esUploadParams,
     207,
     {{201, {200, Command(cmdRequestBedParam)}},
      {203, {202, MemoryRead(addrReady)}},
      {205, {204, MemoryRead(addrBedParamData)}},
      {207, {206, Command(cmdSetBedParam)}}}},
    {220, 228, {}},
    {esDirectStart,
     310,
     {{302, {301, TimerCommand(tcTimerId)}},
      {304, {303, TimerCommand(tcTimeStatus)}},
      {306, {305, TimerCommand(tcReadParam)}},
      {308, {307, TimerCommand(tcSession)}},
      {310, {309, TimerCommand(tcWriteParam)}}}},
    {400,
     405,
     {{402, {401, Command(cmdIntercom, 0, kIntercomOn)}},
      {405, {404, Command(cmdIntercom, 0, kIntercomOff)}}}},
    {esLinkLost, esCloseEnd, {}},
};

std::set<int32_t> RegisteredStates() {
  std::set<int32_t> states;
  for (int32_t s = 0; s < kTestStatesFrom; ++s) {
    if (FindEngineStep(s)) states.insert(s);
  }
  return states;
}

// What one step did, run once on its own.
struct TProbe {
  bool timed_out = false;  // it counted its wait and logged a "timeout" retry
  bool sent = false;       // it wrote a frame, which starts a new wait
  std::vector<uint8_t> frame;
  int32_t next = 0;
};

class StateOrder : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Steps that would ask the operator get a cancel or an OK.
    Application->ModalScript = [](TForm&) { return mrCancel; };
    Application->BoxScript = [](const TBoxRecord&) { return IDOK; };
  }
  void TearDown() override {
    Application->ModalScript = nullptr;
    for (TForm* w : std::initializer_list<TForm*>{ManagerForm, StatusForm, ParameterForm,
                                                  VeltoDirect, ManagerRestart})
      w->Hide();
    EngineTest::TearDown();
  }

  // Runs the step of `state` on a fresh line with nothing to read, the wait for a
  // reply already past its limit, for a Manager of the new generations.
  TProbe Probe(int32_t state) {
    Attach(AttachMemoryDevice(f->ApdComPort1));
    f->WaitTicks = ReplyTimeoutTicks + 1;
    f->FirmwareVersion = kProbeFirmware;
    f->ApplicationVersion = kProbeApplication;
    f->DownloadAddress = kProbeAddress;
    f->ImageFile = -1;
    f->IntercomRoom = 0;
    f->SendingSlot = 0;
    f->CommandSlots[0].Code = cmdRescanTimers;
    f->EngineState = state;
    FindEngineStep(state)(*f);
    TProbe probe;
    const std::vector<std::string> log = Log();
    probe.timed_out =
        !log.empty() && log.front() == Format("Comms Retry %10s %3d", "timeout", state);
    probe.sent = !line->Written.empty() && f->WaitTicks == 0;
    probe.frame = line->Written;
    probe.next = f->EngineState;
    return probe;
  }
};

TEST_F(StateOrder, TheRegisteredStatesAreExactlyTheStatesOfTheRanges) {
  std::set<int32_t> expected;
  for (const TStateRange& r : kRanges) {
    for (int32_t s = r.first; s <= r.last; ++s) expected.insert(s);
  }
  EXPECT_EQ(RegisteredStates(), expected);
}

TEST_F(StateOrder, EveryWaitStateFollowsTheStateThatSendsItsRequest) {
  std::map<int32_t, TRequest> listed;
  for (const TStateRange& r : kRanges) listed.insert(r.waits.begin(), r.waits.end());

  std::set<int32_t> waits;
  for (const int32_t s : RegisteredStates()) {
    const TProbe probe = Probe(s);
    if (!probe.timed_out) continue;
    waits.insert(s);
    EXPECT_EQ(probe.next, s - 1) << "state " << s << ": a timeout must step back one state";
  }
  std::set<int32_t> listed_waits;
  for (const auto& [wait, request] : listed) listed_waits.insert(wait);
  EXPECT_EQ(waits, listed_waits) << "the states that retry on a timeout";

  for (const int32_t wait : waits) {
    SCOPED_TRACE(Format("wait state %d", wait));
    const TProbe before = Probe(wait - 1);
    EXPECT_FALSE(before.timed_out) << "state " << wait - 1 << " before it is a wait too";
    EXPECT_TRUE(before.sent) << "state " << wait - 1 << " before it sends nothing";
    EXPECT_EQ(before.next, wait) << "state " << wait - 1 << " does not go on to " << wait;
    const auto it = listed.find(wait);
    if (it == listed.end()) continue;
    const TRequest& request = it->second;
    EXPECT_EQ(request.sender, wait - 1) << "its request is sent by state " << request.sender;
    const size_t n = std::min(before.frame.size(), request.head.size());
    EXPECT_EQ(Hex(TFrameHead(before.frame.begin(), before.frame.begin() + n)), Hex(request.head))
        << "state " << wait - 1 << " sends another request than the one " << wait << " waits for";
  }
}

}  // namespace
