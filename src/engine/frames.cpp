// The frame senders: flush, restart the reply wait, build, light the send lamp, write.
#include "engine/protocol.h"
#include "engine/timer_form.h"
#include "windows/status_form.h"

namespace {

enum TSendLight { slLight, slNoLight };

// Flushes both buffers so that the reply read later holds nothing older than this
// frame, and starts the reply wait (also on a closed port, so the wait times out).
void BeginFrame(TTimerForm& engine) {
  if (engine.ApdComPort1.Open()) {
    engine.ApdComPort1.FlushOutBuffer();
    engine.ApdComPort1.FlushInBuffer();
  }
  engine.WaitTicks = 0;
}

// Writes the whole frame in one write; nothing on a closed port.
void EndFrame(TTimerForm& engine, const uint8_t* frame, int length, TSendLight light) {
  if (light == slLight) StatusForm->TXLight1.SetLit(true);
  if (engine.ApdComPort1.Open()) engine.ApdComPort1.PutBlock(frame, length);
}

}  // namespace

void TTimerForm::SendTimerFrame(uint8_t command, uint8_t timer, uint8_t p1, uint8_t p2,
                                uint8_t p3) {
  BeginFrame(*this);
  BuildTimerFrame(IoBuffer, command, timer, p1, p2, p3);
  EndFrame(*this, IoBuffer, kShortFrameLength, slLight);
}

void TTimerForm::SendMemoryRequest(uint8_t o1, uint8_t o2, uint8_t o3, uint8_t o4, uint8_t o5) {
  BeginFrame(*this);
  uint8_t frame[kShortFrameLength];
  BuildMemoryRequest(frame, o1, o2, o3, o4, o5);
  EndFrame(*this, frame, kShortFrameLength, slLight);
}

void TTimerForm::SendManagerCommand(uint8_t code, uint8_t op1, uint8_t op2, uint8_t op3,
                                    uint8_t op4, uint8_t op5) {
  BeginFrame(*this);
  uint8_t frame[kShortFrameLength];
  BuildCommandFrame(frame, code, op1, op2, op3, op4, op5);
  EndFrame(*this, frame, kShortFrameLength, slLight);
}

void TTimerForm::SendProgramFrame(uint8_t o1, uint8_t o2, uint8_t o3, uint8_t o4, uint8_t o5) {
  BeginFrame(*this);
  BuildProgramFrame(IoBuffer, o1, o2, o3, o4, o5);
  EndFrame(*this, IoBuffer, kLongFrameLength, slLight);
}

void TTimerForm::SendBootEnter() {
  BeginFrame(*this);
  uint8_t frame[kShortFrameLength];
  BuildBootEnter(frame, BootGuardCode());
  EndFrame(*this, frame, kShortFrameLength, slLight);
}

void TTimerForm::SendBootBlock(uint32_t address) {
  BeginFrame(*this);
  BuildBootBlock(IoBuffer, address);
  EndFrame(*this, IoBuffer, kLongFrameLength, slNoLight);
}

void TTimerForm::SendBootStart() {
  BeginFrame(*this);
  BuildBootStart(IoBuffer);
  EndFrame(*this, IoBuffer, kShortFrameLength, slNoLight);
}
