#pragma once
// The wire format. Pure code: the three checks, the acceptance test of
// every reply kind, one builder per frame sender, the Manager command codes carried
// by a TCommandSlot with the option bits of its Op3, and the protocol's constants.
//
// The engine's senders (SendMemoryRequest, SendManagerCommand, ...) are written on
// top of the builders: flush the port, WaitTicks := 0, build, light TXLight1, write.
// The builders only fill bytes; they never touch the port or the windows.
//
// Where a frame is built:
// - the memory-read request, the command frame and the enter-download frame are
//   built into an 8-byte array of their own, and leave IoBuffer untouched;
// - the timer frame and the boot start frame are built into bytes 0 to 7 of IoBuffer;
// - the program frame and the boot write block are built into IoBuffer too, but only
//   bytes 0 to 5 and 262 to 263 are written: the data part, bytes 6 to 261, is sent
//   as the buffer holds it (the last reply, or the firmware block just read).
#include <cstdint>

// ---------------------------------------------------------------------------
// Lengths

inline constexpr int kIoBufferSize = 400;     // IoBuffer
inline constexpr int kShortFrameLength = 8;   // memory request, command, timer, boot enter/start
inline constexpr int kLongFrameLength = 264;  // program frame, boot write block
inline constexpr int kFrameDataOffset = 6;    // data byte k is frame (or reply) byte 6 + k
inline constexpr int kFrameDataLength = 256;

// Expected reply lengths N of the reply wait.
inline constexpr int kMemoryReplyLength = 264;  // memory-read reply
inline constexpr int kAnswerLength = 3;         // answers to commands, program frames, boot blocks
inline constexpr int kTimerReplyLength = 16;    // direct timer reply

// ---------------------------------------------------------------------------
// First bytes of the frames

inline constexpr uint8_t kMemoryRequestStart = 0x2A;
inline constexpr uint8_t kCommandFrameStart = 0xC8;
inline constexpr uint8_t kProgramFrameStart = 0xD5;
inline constexpr uint8_t kBootEnterStart = 0x4D;
inline constexpr uint8_t kBootBlockStart = 0x45;
inline constexpr uint8_t kBootStartStart = 0x66;
inline constexpr uint8_t kTimerFrameStart = 0xFF;  // bytes 0 and 1

// ---------------------------------------------------------------------------
// Read addresses of the Manager's tables (memory-read request bytes 3 and 4, low
// byte first). Data byte k of the 264-byte reply is reply byte 6 + k.

inline constexpr uint16_t addrMgrInfo = 0xB78F;        // d0-1 firmware x100, d2-3 application x100
inline constexpr uint16_t addrType = 0xB001;           // d[r-1]: bed type of room r
inline constexpr uint16_t addrMaxTime = 0xB103;        // d[r-1]: maximum session minutes
inline constexpr uint16_t addrVersion = 0xB082;        // d[r-1]: timer version
inline constexpr uint16_t addrFacial = 0xB954;         // d[r-1]: facial unit (non-zero = fitted)
inline constexpr uint16_t addrStatus = 0xB184;         // d[r-1]: status code
inline constexpr uint16_t addrTime = 0xB58D;           // d[2(r-1)], d[2(r-1)+1]: seconds, low first
inline constexpr uint16_t addrManagerParams = 0x7F00;  // d[2i], d[2i+1]: parameter i, low first
inline constexpr uint16_t addrReady = 0xB952;          // d0: kReadyByte when the gather is done
inline constexpr uint16_t addrBedParamData = 0xB48B;   // d[2(b-1)], d[2(b-1)+1]: bed b, low first

inline constexpr uint8_t kReadyByte = 0xFF;

// ---------------------------------------------------------------------------
// Manager command codes (byte 1 of a command frame, TCommandSlot::Code), with the
// operands Op1 to Op5 each carries.

// 0x1B: room, minutes, StartMode with option bits, Delay, 0.
inline constexpr uint8_t cmdStartSessionOptions = 27;
// 0x1E: room, minutes (0 = cancel the room's session), StartMode, Delay, 0.
inline constexpr uint8_t cmdStartSession = 30;
// 0x1F, sent directly: parameter p, 0, 0, 0, 0 (gather p from all beds).
inline constexpr uint8_t cmdRequestBedParam = 31;
// 0x20: the operands as slot 0 holds them.
inline constexpr uint8_t cmdRescanTimers = 32;
// 0x21, sent directly: bed, value bits 0-7, parameter number, value bits 8-15, 0.
inline constexpr uint8_t cmdSetBedParam = 33;
// 0x28: parameter index 0-63, value bits 8-15, value bits 0-7, 0, 0.
inline constexpr uint8_t cmdSetManagerParam = 40;
// 0x29: the operands as slot 0 holds them.
inline constexpr uint8_t cmdAutoAddress = 41;
// 0x2A: room, minutes, as for 27 or 30 (plus optFacialRoom), Delay, 0.
inline constexpr uint8_t cmdStartSessionFacial = 42;
// 0x2B, sent directly: room, kIntercomOn or kIntercomOff, kIntercomOp3, 0, 0.
inline constexpr uint8_t cmdIntercom = 43;

// Op3 option bits of the start commands, OR-ed into the start mode
// (smLampsOff 0, smLampsOn 1, smWaitButton 2).
inline constexpr uint8_t optHasMinutes = 0x04;
inline constexpr uint8_t optFacial = 0x08;
inline constexpr uint8_t optRed = 0x10;
inline constexpr uint8_t optIr = 0x20;
inline constexpr uint8_t optFacialRoom = 0x80;

// Operands of cmdIntercom.
inline constexpr uint8_t kIntercomOn = 2;      // Op2
inline constexpr uint8_t kIntercomOff = 0;     // Op2
inline constexpr uint8_t kIntercomOp3 = 0x80;  // Op3

// The command slot record: sent unchanged as bytes 1 to 6 of a command frame.
// Code 0 = empty. Writers fill Op1 to Op5 first and Code last.
struct TCommandSlot {
  uint8_t Code;
  uint8_t Op1;
  uint8_t Op2;
  uint8_t Op3;
  uint8_t Op4;
  uint8_t Op5;
};
static_assert(sizeof(TCommandSlot) == 6, "TCommandSlot is six bytes");

// ---------------------------------------------------------------------------
// Timer commands (byte 2 of a timer frame).

inline constexpr uint8_t tcTimerId =
    0;  // 0, 0, 0 -> 12 version, 13 type (bits 0-6), 14 max minutes
inline constexpr uint8_t tcTimeStatus =
    1;                                   // 0, 0, 0 -> 12 minutes, 13 status (bits 0-6), 14 seconds
inline constexpr uint8_t tcSession = 2;  // minutes (0 = stop), StartMode (stop: 1), Delay (stop: 0)
inline constexpr uint8_t tcReadParam = 5;   // 0, param, 0 -> 12 value lo, 14 value hi
inline constexpr uint8_t tcWriteParam = 6;  // value lo, param, value hi

// Byte offsets in a 16-byte timer reply.
inline constexpr int kTimerAnswerOffset = 12;  // the answer's three bytes are 12, 13, 14
inline constexpr int kTimerSumOffset = 15;     // TimerSum of bytes 10 to 14

// ---------------------------------------------------------------------------
// Program frames of the firmware download (o2 and o5 of SendProgramFrame).

inline constexpr uint8_t kProgramOpStopOrBlock = 1;  // o2: stop or data block
inline constexpr uint8_t kProgramOpStart = 2;        // o2: start
inline constexpr uint8_t kProgramO5StopStart = 2;    // o5 of stop and start
inline constexpr uint8_t kProgramO5Block = 0;        // o5 of a data block
inline constexpr uint16_t kProgramStopAddress500 = 0x5000;
inline constexpr uint16_t kProgramStopAddress = 0x9000;
// Address of the stop and start frames: 0x5000 when FirmwareVersion is 500, else 0x9000.
uint16_t ProgramStopAddress(int32_t firmwareVersion);

inline constexpr uint8_t kAck = 0x06;  // first byte of an accepted answer

// ---------------------------------------------------------------------------
// Checks

// CRC-16/CCITT-FALSE (poly 0x1021, init 0xFFFF, no reflection, no final XOR) over
// bytes 0 to last inclusive: last = 5 for an 8-byte frame, 261 for a 264-byte one.
uint16_t Crc16(const uint8_t* bytes, int last);
// Sum of bytes 0 to 6 of an 8-byte frame, modulo 256; nothing replaced.
uint8_t Sum8(const uint8_t frame[8]);
// Sum of the five bytes modulo 256, a sum of 0xFF replaced by 0x00.
uint8_t TimerSum(const uint8_t five[5]);

// ---------------------------------------------------------------------------
// Acceptance tests of the replies, each reading the reply from IoBuffer byte 0.

// 264-byte memory-read reply: Crc16 of bytes 0-261 == byte 263 * 256 + byte 262
// (low byte first, unlike the request). Otherwise the failure "crc".
bool MemoryReplyValid(const uint8_t* ioBuffer);
// 16-byte timer reply: byte 15 == TimerSum of bytes 10 to 14. Otherwise "csum".
bool TimerReplyValid(const uint8_t* ioBuffer);
// 3-byte answer to a program frame (stop, data block, start): byte 0 is 0x06.
bool ProgramAnswerAccepted(const uint8_t* ioBuffer);
// 3-byte answer to a boot write block: bytes 0, 1, 2 are 0x06, 0x00, 0x06.
bool BootBlockAnswerAccepted(const uint8_t* ioBuffer);

// Data of a memory-read reply: data byte k (reply byte 6 + k), and the unsigned
// 16-bit value of data bytes k and k+1, low byte first.
inline uint8_t ReplyDataByte(const uint8_t* ioBuffer, int k) {
  return ioBuffer[kFrameDataOffset + k];
}
inline uint16_t ReplyDataWord(const uint8_t* ioBuffer, int k) {
  return static_cast<uint16_t>(ioBuffer[kFrameDataOffset + k] |
                               (ioBuffer[kFrameDataOffset + k + 1] << 8));
}

// ---------------------------------------------------------------------------
// Frame builders, one per sender.

// SendMemoryRequest: 2A o1 o2 o3 o4 o5, Crc16(0..5) high byte, low byte. Every
// request of the system passes 0, 0, address low, address high, 0.
void BuildMemoryRequest(uint8_t out[8], uint8_t o1, uint8_t o2, uint8_t o3, uint8_t o4, uint8_t o5);
// The request for one table: BuildMemoryRequest(out, 0, 0, address low, high, 0).
void BuildMemoryRequest(uint8_t out[8], uint16_t address);

// SendManagerCommand: C8 code op1 op2 op3 op4 op5 Sum8.
void BuildCommandFrame(uint8_t out[8], uint8_t code, uint8_t op1, uint8_t op2, uint8_t op3,
                       uint8_t op4, uint8_t op5);
void BuildCommandFrame(uint8_t out[8], const TCommandSlot& slot);

// SendBootEnter: 4D, the guard code in bytes 1 to 4 (most significant byte first,
// as the boot write block's address), 00 00, Sum8.
void BuildBootEnter(uint8_t out[8], uint32_t guardCode);

// SendTimerFrame: FF FF cmd timer p1 p2 p3 TimerSum(2..6), into IoBuffer bytes 0-7.
void BuildTimerFrame(uint8_t* ioBuffer, uint8_t cmd, uint8_t timer, uint8_t p1, uint8_t p2,
                     uint8_t p3);

// SendProgramFrame: D5 o1 o2 o3 o4 o5 into bytes 0-5, data part 6-261 as it is,
// Crc16(0..261) high byte into 262, low byte into 263.
void BuildProgramFrame(uint8_t* ioBuffer, uint8_t o1, uint8_t o2, uint8_t o3, uint8_t o4,
                       uint8_t o5);

// SendBootBlock: 45, address bits 24-31, 16-23, 8-15, 0-7, 00 into bytes 0-5,
// data part 6-261 as it is, Crc16(0..261) low byte into 262, high byte into 263.
void BuildBootBlock(uint8_t* ioBuffer, uint32_t address);

// SendBootStart: 66 00 00 00 00 00, Crc16(0..5) low byte, high byte, into bytes 0-7.
void BuildBootStart(uint8_t* ioBuffer);

// ---------------------------------------------------------------------------
// The old generation's boot-loader guard code (enter-download bytes 1 to 4).

// The value used while no setting is stored.
inline constexpr uint32_t kDefaultBootGuardCode = 0x5A37A5C3;
inline constexpr const char* kBootGuardCodeValue = "BootGuardCode";
// The guard code to send: the REG_DWORD kBootGuardCodeValue under kConfigKey, read each
// time a frame is built; kDefaultBootGuardCode when it is missing, of another type or
// the store is unreadable.
uint32_t BootGuardCode();
