#include "engine/protocol.h"

#include "platform/os/registry.h"
#include "platform/text/exceptions.h"
#include "startup/registry_keys.h"

namespace {
uint8_t Low(uint16_t value) { return static_cast<uint8_t>(value & 0xFF); }
uint8_t High(uint16_t value) { return static_cast<uint8_t>(value >> 8); }
}  // namespace

// The version is held times 100, so only 5.00 matches; 501 already gets the other address.
uint16_t ProgramStopAddress(int32_t firmwareVersion) {
  return firmwareVersion == 500 ? kProgramStopAddress500 : kProgramStopAddress;
}

// Byte by byte with shifts and masks, without a table.
uint16_t Crc16(const uint8_t* bytes, int last) {
  uint16_t crc = 0xFFFF;
  for (int i = 0; i <= last; ++i) {
    crc ^= static_cast<uint16_t>(bytes[i] << 8);
    for (int bit = 0; bit < 8; ++bit) {
      // The cast drops the bit shifted out: 0xFFFF becomes 0xFFFE, and the XOR then gives 0xEFDF.
      crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021)
                           : static_cast<uint16_t>(crc << 1);
    }
  }
  return crc;
}

// Byte 7 is not read, so a builder may call this while that byte is still unset.
uint8_t Sum8(const uint8_t frame[8]) {
  unsigned sum = 0;
  for (int i = 0; i < 7; ++i) sum += frame[i];
  return static_cast<uint8_t>(sum);
}

uint8_t TimerSum(const uint8_t five[5]) {
  unsigned sum = 0;
  for (int i = 0; i < 5; ++i) sum += five[i];
  const uint8_t result = static_cast<uint8_t>(sum);
  // A sum of 0x1FF is cut to 0xFF and returned as 0x00, so the check can never equal the frame's
  // start byte.
  return result == 0xFF ? 0x00 : result;
}

bool MemoryReplyValid(const uint8_t* ioBuffer) {
  // A CRC of 0x1234 arrives as 0x34 in byte 262 and 0x12 in byte 263: 18 * 256 + 52 = 4660.
  return Crc16(ioBuffer, kMemoryReplyLength - 3) == ioBuffer[263] * 256 + ioBuffer[262];
}

bool TimerReplyValid(const uint8_t* ioBuffer) {
  return ioBuffer[kTimerSumOffset] == TimerSum(ioBuffer + 10);
}

bool ProgramAnswerAccepted(const uint8_t* ioBuffer) { return ioBuffer[0] == kAck; }

bool BootBlockAnswerAccepted(const uint8_t* ioBuffer) {
  return ioBuffer[0] == kAck && ioBuffer[1] == 0x00 && ioBuffer[2] == kAck;
}

void BuildMemoryRequest(uint8_t out[8], uint8_t o1, uint8_t o2, uint8_t o3, uint8_t o4,
                        uint8_t o5) {
  out[0] = kMemoryRequestStart;
  out[1] = o1;
  out[2] = o2;
  out[3] = o3;
  out[4] = o4;
  out[5] = o5;
  const uint16_t crc = Crc16(out, 5);
  out[6] = High(crc);
  out[7] = Low(crc);
}

void BuildMemoryRequest(uint8_t out[8], uint16_t address) {
  // Address 0xB78F goes out as 0x8F, then 0xB7.
  BuildMemoryRequest(out, 0, 0, Low(address), High(address), 0);
}

void BuildCommandFrame(uint8_t out[8], uint8_t code, uint8_t op1, uint8_t op2, uint8_t op3,
                       uint8_t op4, uint8_t op5) {
  out[0] = kCommandFrameStart;
  out[1] = code;
  out[2] = op1;
  out[3] = op2;
  out[4] = op3;
  out[5] = op4;
  out[6] = op5;
  out[7] = Sum8(out);
}

void BuildCommandFrame(uint8_t out[8], const TCommandSlot& slot) {
  BuildCommandFrame(out, slot.Code, slot.Op1, slot.Op2, slot.Op3, slot.Op4, slot.Op5);
}

void BuildBootEnter(uint8_t out[8], uint32_t guardCode) {
  out[0] = kBootEnterStart;
  out[1] = static_cast<uint8_t>(guardCode >> 24);
  out[2] = static_cast<uint8_t>(guardCode >> 16);
  out[3] = static_cast<uint8_t>(guardCode >> 8);
  out[4] = static_cast<uint8_t>(guardCode);
  out[5] = 0x00;
  out[6] = 0x00;
  out[7] = Sum8(out);
}

void BuildTimerFrame(uint8_t* ioBuffer, uint8_t cmd, uint8_t timer, uint8_t p1, uint8_t p2,
                     uint8_t p3) {
  ioBuffer[0] = kTimerFrameStart;
  ioBuffer[1] = kTimerFrameStart;
  ioBuffer[2] = cmd;
  ioBuffer[3] = timer;
  ioBuffer[4] = p1;
  ioBuffer[5] = p2;
  ioBuffer[6] = p3;
  // The sum leaves out both start bytes, and the build overwrites the first eight bytes of the
  // last reply.
  ioBuffer[7] = TimerSum(ioBuffer + 2);
}

void BuildProgramFrame(uint8_t* ioBuffer, uint8_t o1, uint8_t o2, uint8_t o3, uint8_t o4,
                       uint8_t o5) {
  ioBuffer[0] = kProgramFrameStart;
  ioBuffer[1] = o1;
  ioBuffer[2] = o2;
  ioBuffer[3] = o3;
  ioBuffer[4] = o4;
  ioBuffer[5] = o5;
  const uint16_t crc = Crc16(ioBuffer, kLongFrameLength - 3);
  ioBuffer[262] = High(crc);
  ioBuffer[263] = Low(crc);
}

void BuildBootBlock(uint8_t* ioBuffer, uint32_t address) {
  ioBuffer[0] = kBootBlockStart;
  ioBuffer[1] = static_cast<uint8_t>(address >> 24);
  ioBuffer[2] = static_cast<uint8_t>(address >> 16);
  ioBuffer[3] = static_cast<uint8_t>(address >> 8);
  ioBuffer[4] = static_cast<uint8_t>(address);
  ioBuffer[5] = 0x00;
  const uint16_t crc = Crc16(ioBuffer, kLongFrameLength - 3);
  // Low byte first, the reverse of BuildProgramFrame, so the two endings are not interchangeable.
  ioBuffer[262] = Low(crc);
  ioBuffer[263] = High(crc);
}

void BuildBootStart(uint8_t* ioBuffer) {
  ioBuffer[0] = kBootStartStart;
  for (int i = 1; i <= 5; ++i) ioBuffer[i] = 0x00;
  const uint16_t crc = Crc16(ioBuffer, 5);
  ioBuffer[6] = Low(crc);
  ioBuffer[7] = High(crc);
}

uint32_t BootGuardCode() {
  try {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    if (reg.OpenKeyReadOnly(kConfigKey) && reg.ValueExists(kBootGuardCodeValue)) {
      return static_cast<uint32_t>(reg.ReadInteger(kBootGuardCodeValue));
    }
  } catch (const Exception&) {
    // A missing or damaged setting falls back to the default.
  }
  return kDefaultBootGuardCode;
}
