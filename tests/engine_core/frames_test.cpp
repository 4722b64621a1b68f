// The frame senders: flush out, flush in, restart the wait, build, light, one write.
#include <cstring>
#include <functional>
#include <memory>

#include "engine/protocol.h"
#include "engine_fixture.h"
#include "windows/status_form.h"

namespace {

// Records the order in which the sender drives the line.
class RecordingDevice : public MemoryComDevice {
 public:
  // Calls in the order the port made them. The tests clear it right before a send, so anything
  // recorded while the line was attached, opened or closed does not count.
  std::vector<std::string> calls;
  void FlushIn() override {
    calls.push_back("flush in");
    MemoryComDevice::FlushIn();
  }
  void FlushOut() override {
    calls.push_back("flush out");
    MemoryComDevice::FlushOut();
  }
  // Logs the length of each write, so a frame sent in two pieces shows as two entries and fails
  // the comparison. The base call keeps the bytes in Written.
  void Write(const uint8_t* src, int count) override {
    calls.push_back("write " + std::to_string(count));
    MemoryComDevice::Write(src, count);
  }
};

using Bytes = std::vector<uint8_t>;

struct SenderCase {
  const char* name;
  std::function<void(TTimerForm&)> send;
  // The frame expected on the wire, given IoBuffer as it stood before the send.
  std::function<Bytes(const uint8_t* io_before)> frame;
  bool lights;
  // True if the sender leaves its frame at the front of IoBuffer. False means it builds the frame
  // elsewhere and IoBuffer must keep every byte.
  bool built_in_io_buffer;
};

// Runs the builder over a copy of the old IoBuffer, so bytes the builder does not set are expected
// on the wire with their stale values.
Bytes WithIoBuffer(const uint8_t* io_before, const std::function<void(uint8_t*)>& build,
                   int length) {
  uint8_t io[kIoBufferSize];
  std::memcpy(io, io_before, sizeof io);
  build(io);
  return Bytes(io, io + length);
}

const SenderCase kSenders[] = {
    {"Manager info request", [](TTimerForm& f) { f.SendMemoryRequest(0, 0, 0x8F, 0xB7, 0); },
     [](const uint8_t*) {
       // The address goes low byte first, but the CRC high byte first. The CRC covers the first
       // five bytes, not the sixth, 0x00.
       Bytes b = {0x2A, 0x00, 0x00, 0x8F, 0xB7, 0x00};
       const uint16_t crc = Crc16(b.data(), 5);
       b.push_back(crc >> 8);
       b.push_back(crc & 0xFF);
       return b;
     },
     true, false},
    {"rescan command from an empty slot 0",
     [](TTimerForm& f) { f.SendManagerCommand(cmdRescanTimers, 0, 0, 0, 0, 0); },
     [](const uint8_t*) { return Bytes{0xC8, 0x20, 0, 0, 0, 0, 0, 0xE8}; }, true, false},
    {"time and status of timer 1",
     [](TTimerForm& f) { f.SendTimerFrame(tcTimeStatus, 1, 0, 0, 0); },
     [](const uint8_t*) { return Bytes{0xFF, 0xFF, 0x01, 0x01, 0, 0, 0, 0x02}; }, true, true},
    {"program stop frame", [](TTimerForm& f) { f.SendProgramFrame(0, 1, 0x00, 0x90, 2); },
     [](const uint8_t* io) {
       return WithIoBuffer(
           io, [](uint8_t* b) { BuildProgramFrame(b, 0, 1, 0x00, 0x90, 2); }, kLongFrameLength);
     },
     true, true},
    {"boot enter download", [](TTimerForm& f) { f.SendBootEnter(); },
     [](const uint8_t*) {
       // Starts from an empty local array, not from IoBuffer, so the builder has to set every byte
       // of the short frame.
       uint8_t b[kShortFrameLength];
       BuildBootEnter(b, BootGuardCode());
       return Bytes(b, b + kShortFrameLength);
     },
     true, false},
    {"boot write block", [](TTimerForm& f) { f.SendBootBlock(0x00012300); },
     [](const uint8_t* io) {
       return WithIoBuffer(
           io, [](uint8_t* b) { BuildBootBlock(b, 0x00012300); }, kLongFrameLength);
     },
     false, true},
    {"boot start", [](TTimerForm& f) { f.SendBootStart(); },
     [](const uint8_t* io) {
       return WithIoBuffer(
           io, [](uint8_t* b) { BuildBootStart(b); }, kShortFrameLength);
     },
     false, true},
};

class Senders : public EngineTest {
 protected:
  // A recording line behind the open port, and the state before every send: a stale
  // reply in IoBuffer, a running wait, the light out.
  RecordingDevice* AttachRecorder() {
    // The port takes ownership of the device. The raw pointer is good only until the next call
    // puts another device behind the port.
    auto device = std::make_unique<RecordingDevice>();
    RecordingDevice* rec = device.get();
    f->ApdComPort1.SetDevice(std::move(device));
    Attach(rec);
    // Must follow Attach, which resets the engine's data. The pattern runs 1, 4, 7 and so on, so
    // neighbouring bytes differ and a shifted or overwritten byte shows.
    for (int i = 0; i < kIoBufferSize; ++i) f->IoBuffer[i] = static_cast<uint8_t>(i * 3 + 1);
    std::memcpy(io_before, f->IoBuffer, sizeof io_before);
    // Any value but 0 would do: it makes the restart of the wait visible.
    f->WaitTicks = 57;
    StatusForm->TXLight1.SetLit(false);
    return rec;
  }
  uint8_t io_before[kIoBufferSize];
};

TEST_F(Senders, OnAnOpenPortFlushOutThenInAndWriteTheWholeFrameOnce) {
  for (const SenderCase& c : kSenders) {
    SCOPED_TRACE(c.name);
    RecordingDevice* rec = AttachRecorder();
    rec->Deliver(Bytes(30, 0xEE));  // stale input
    rec->out_used = 9;              // unsent output
    rec->calls.clear();

    c.send(*f);
    // Worked out from the saved copy, because the send may already have overwritten IoBuffer.
    const Bytes frame = c.frame(io_before);
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"flush out", "flush in",
                                                    "write " + std::to_string(frame.size())}));
    EXPECT_EQ(rec->Written, frame);
    // The 30 stale bytes must be gone, or they could be read as the start of the reply.
    EXPECT_EQ(f->ApdComPort1.GetInBuffUsed(), 0);
    EXPECT_EQ(f->WaitTicks, 0);
    EXPECT_EQ(StatusForm->TXLight1.Lit(), c.lights);
    if (c.built_in_io_buffer) {
      EXPECT_EQ(Bytes(f->IoBuffer, f->IoBuffer + frame.size()), frame);
    } else {
      EXPECT_EQ(std::memcmp(f->IoBuffer, io_before, kIoBufferSize), 0) << "IoBuffer untouched";
    }
  }
}

TEST_F(Senders, OnAClosedPortNothingIsFlushedOrWrittenButTheWaitRestarts) {
  for (const SenderCase& c : kSenders) {
    SCOPED_TRACE(c.name);
    RecordingDevice* rec = AttachRecorder();
    f->ApdComPort1.SetOpen(false);
    rec->calls.clear();

    c.send(*f);
    EXPECT_TRUE(rec->calls.empty());
    EXPECT_TRUE(rec->Written.empty());
    EXPECT_EQ(f->WaitTicks, 0);
    EXPECT_EQ(StatusForm->TXLight1.Lit(), c.lights);
    // The frame is built even with the port closed; only the flushes and the write are skipped.
    if (c.built_in_io_buffer) {
      const Bytes frame = c.frame(io_before);
      EXPECT_EQ(Bytes(f->IoBuffer, f->IoBuffer + frame.size()), frame);
    }
  }
}

}  // namespace
