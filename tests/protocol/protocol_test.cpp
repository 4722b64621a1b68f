// The wire format, byte for byte. The expected bytes were worked out independently of the
// code (by a separate CRC-16/CCITT-FALSE calculation), not copied from its output.
#include "engine/protocol.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A data part that a reply left in IoBuffer: data byte k = 7k + 3.
constexpr uint8_t DataByte(int k) { return static_cast<uint8_t>(k * 7 + 3); }
// Fills the bytes that no builder should touch. DataByte steps by 7 modulo 256, so its 256 bytes
// hold each value once, 0xEE among them; position, not value, tells filler from data.
constexpr uint8_t kUntouched = 0xEE;

// The fill has to come first, since the data part is then laid over bytes 6 to 261. That leaves
// the filler in bytes 0 to 5 and from 262 to the end, and needs a buffer of kIoBufferSize bytes.
void FillIoBuffer(uint8_t* io) {
  std::memset(io, kUntouched, kIoBufferSize);
  for (int k = 0; k < 256; ++k) io[6 + k] = DataByte(k);
}

// Turns bytes into text so that a failed comparison prints both frames readably: {0x2A, 0x00}
// gives "2A 00", and a count of 0 gives an empty string.
std::string Hex(const uint8_t* bytes, size_t count) {
  std::string text;
  // Room for the longest piece, a space and two digits, plus the terminating zero.
  char part[4];
  for (size_t i = 0; i < count; ++i) {
    std::snprintf(part, sizeof part, i ? " %02X" : "%02X", bytes[i]);
    text += part;
  }
  return text;
}

// One row of the frame table. Whether check is empty selects the frame length the test expects: 8
// bytes without it, 264 with it.
struct FrameCase {
  const char* name;
  std::function<void(uint8_t* io)> build;
  Bytes head;        // bytes 0.. of the frame (the whole frame when it is 8 bytes)
  Bytes check = {};  // bytes 262 and 263 of a 264-byte frame; empty for 8-byte frames
};

// Runs each builder over a prepared buffer and checks what it wrote as well as what it left alone.
// A short frame may change bytes 0 to 7 only; a long one writes its six leading bytes and the CRC
// around the data already lying in the buffer.
TEST(Frames, BuildExactlyThePartsBytes) {
  const FrameCase cases[] = {
      {"Manager information request, CRC high byte first",
       [](uint8_t* io) { BuildMemoryRequest(io, addrMgrInfo); },
       {0x2A, 0x00, 0x00, 0x8F, 0xB7, 0x00, 0x2D, 0xEB}},
      {"memory request from its five operand bytes",
       [](uint8_t* io) { BuildMemoryRequest(io, 0, 0, 0x8F, 0xB7, 0); },
       {0x2A, 0x00, 0x00, 0x8F, 0xB7, 0x00, 0x2D, 0xEB}},
      {"type table request",
       [](uint8_t* io) { BuildMemoryRequest(io, addrType); },
       {0x2A, 0x00, 0x00, 0x01, 0xB0, 0x00, 0x94, 0x27}},
      {"max time table request",
       [](uint8_t* io) { BuildMemoryRequest(io, addrMaxTime); },
       {0x2A, 0x00, 0x00, 0x03, 0xB1, 0x00, 0xC9, 0x76}},
      {"version table request",
       [](uint8_t* io) { BuildMemoryRequest(io, addrVersion); },
       {0x2A, 0x00, 0x00, 0x82, 0xB0, 0x00, 0xF6, 0x2D}},
      {"facial table request",
       [](uint8_t* io) { BuildMemoryRequest(io, addrFacial); },
       {0x2A, 0x00, 0x00, 0x54, 0xB9, 0x00, 0x9B, 0x81}},
      {"status table request",
       [](uint8_t* io) { BuildMemoryRequest(io, addrStatus); },
       {0x2A, 0x00, 0x00, 0x84, 0xB1, 0x00, 0x77, 0xBC}},
      {"time table request",
       [](uint8_t* io) { BuildMemoryRequest(io, addrTime); },
       {0x2A, 0x00, 0x00, 0x8D, 0xB5, 0x00, 0x25, 0xE9}},
      {"Manager parameter table request",
       [](uint8_t* io) { BuildMemoryRequest(io, addrManagerParams); },
       {0x2A, 0x00, 0x00, 0x00, 0x7F, 0x00, 0xA5, 0x7D}},
      {"ready byte request",
       [](uint8_t* io) { BuildMemoryRequest(io, addrReady); },
       {0x2A, 0x00, 0x00, 0x52, 0xB9, 0x00, 0x29, 0x21}},
      {"gathered bed parameter request",
       [](uint8_t* io) { BuildMemoryRequest(io, addrBedParamData); },
       {0x2A, 0x00, 0x00, 0x8B, 0xB4, 0x00, 0xA4, 0x78}},
      {"rescan from an empty slot 0",
       [](uint8_t* io) {
         // With zero operands the last byte is just 0xC8 + 0x20 = 0xE8.
         BuildCommandFrame(io, TCommandSlot{cmdRescanTimers, 0, 0, 0, 0, 0});
       },
       {0xC8, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE8}},
      {"Manager parameter 5 set to 300, high byte in Op2",
       [](uint8_t* io) { BuildCommandFrame(io, cmdSetManagerParam, 5, 1, 44, 0, 0); },
       {0xC8, 0x28, 0x05, 0x01, 0x2C, 0x00, 0x00, 0x22}},
      {"rescan after that change carries its operands",
       [](uint8_t* io) {
         // Same command with operands 5, 1 and 44 (300 = 1 * 256 + 44): 0xC8 + 0x20 + 0x05 + 0x01
         // + 0x2C = 0x11A, of which the low byte 0x1A is sent.
         BuildCommandFrame(io, TCommandSlot{cmdRescanTimers, 5, 1, 44, 0, 0});
       },
       {0xC8, 0x20, 0x05, 0x01, 0x2C, 0x00, 0x00, 0x1A}},
      {"start session room 3, 10 minutes, lamps on, delay 2",
       [](uint8_t* io) { BuildCommandFrame(io, cmdStartSession, 3, 10, 1, 2, 0); },
       {0xC8, 0x1E, 0x03, 0x0A, 0x01, 0x02, 0x00, 0xF6}},
      {"intercom on for room 7",
       [](uint8_t* io) { BuildCommandFrame(io, cmdIntercom, 7, kIntercomOn, kIntercomOp3, 0, 0); },
       {0xC8, 0x2B, 0x07, 0x02, 0x80, 0x00, 0x00, 0x7C}},
      {"time and status of timer 1",
       [](uint8_t* io) { BuildTimerFrame(io, tcTimeStatus, 1, 0, 0, 0); },
       {0xFF, 0xFF, 0x01, 0x01, 0x00, 0x00, 0x00, 0x02}},
      {"value 240 to parameter 0 of timer 9: sum 0xFF sent as 0x00",
       [](uint8_t* io) { BuildTimerFrame(io, tcWriteParam, 9, 240, 0, 0); },
       {0xFF, 0xFF, 0x06, 0x09, 0xF0, 0x00, 0x00, 0x00}},
      {"timer id of timer 64",
       [](uint8_t* io) { BuildTimerFrame(io, tcTimerId, 64, 0, 0, 0); },
       {0xFF, 0xFF, 0x00, 0x40, 0x00, 0x00, 0x00, 0x40}},
      {"enter download, guard code most significant byte first",
       [](uint8_t* io) { BuildBootEnter(io, 0x11223344); },
       {0x4D, 0x11, 0x22, 0x33, 0x44, 0x00, 0x00, 0xF7}},
      {"boot start, CRC low byte first",
       [](uint8_t* io) { BuildBootStart(io); },
       {0x66, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE9, 0xDC}},
      {"program stop for firmware 5.00 carries the reply's data, CRC high byte first",
       [](uint8_t* io) { BuildProgramFrame(io, 0, 1, 0x00, ProgramStopAddress(500) >> 8, 2); },
       {0xD5, 0x00, 0x01, 0x00, 0x50, 0x02},
       {0xF3, 0x37}},
      {"program start at 0x9000 carries the reply's data",
       [](uint8_t* io) {
         // Only the high byte of the address goes into the frame: 0x9000 >> 8 = 0x90, in byte 4.
         BuildProgramFrame(io, 0, kProgramOpStart, 0x00, ProgramStopAddress(900) >> 8,
                           kProgramO5StopStart);
       },
       {0xD5, 0x00, 0x02, 0x00, 0x90, 0x02},
       {0xC0, 0x15}},
      {"program data block at 0x1200",
       [](uint8_t* io) {
         // Byte 2 is 0x01 here as in the program stop frame above; byte 5 tells them apart, 0x00
         // for a block and 0x02 for a stop.
         BuildProgramFrame(io, 0, kProgramOpStopOrBlock, 0x00, 0x12, kProgramO5Block);
       },
       {0xD5, 0x00, 0x01, 0x00, 0x12, 0x00},
       {0xB8, 0xB7}},
      {"boot write block at 0x6000, address high byte first, CRC low byte first",
       [](uint8_t* io) { BuildBootBlock(io, 0x6000); },
       {0x45, 0x00, 0x00, 0x60, 0x00, 0x00},
       {0x64, 0x6A}},
  };
  for (const auto& c : cases) {
    // A new buffer for each case, so that bytes left by one builder can't make the next one pass.
    uint8_t io[kIoBufferSize];
    FillIoBuffer(io);
    c.build(io);
    EXPECT_EQ(Hex(io, c.head.size()), Hex(c.head.data(), c.head.size())) << c.name;
    if (c.check.empty()) {
      for (int i = 8; i < kIoBufferSize; ++i) {
        // Bytes 6 and 7 of the data part are overwritten by the short frame, so the comparison
        // starts at byte 8, which must still hold DataByte(2) = 17. From byte 262 on the filler is
        // expected.
        const uint8_t before = (i >= 6 && i < 262) ? DataByte(i - 6) : kUntouched;
        ASSERT_EQ(io[i], before) << c.name << ": byte " << i << " changed";
      }
      continue;
    }
    EXPECT_EQ(Hex(io + 262, 2), Hex(c.check.data(), 2)) << c.name;
    // The builder must send the reply's data as it lies in the buffer, without moving or clearing
    // it. ASSERT ends the whole test at the first wrong byte instead of reporting up to 256 of
    // them.
    for (int k = 0; k < 256; ++k) ASSERT_EQ(io[6 + k], DataByte(k)) << c.name << ": data " << k;
    for (int i = 264; i < kIoBufferSize; ++i) ASSERT_EQ(io[i], kUntouched) << c.name;
  }
}

// Points the registry store at a file of this test's own for its lifetime.
class ScopedStore {
 public:
  // Saves the variable's old value, writes the text to the file and points the variable at it. The
  // path is the same for every instance, so only one may be alive at a time.
  explicit ScopedStore(const std::string& text) {
    const char* old = std::getenv("VELTO_REGISTRY");
    // Copied into a string because setenv below may invalidate the pointer from getenv; a null
    // pointer must not be assigned to a string.
    if (old) old_ = old;
    // Kept apart from old_, so that a variable set to an empty string is restored as such and not
    // unset.
    had_old_ = old != nullptr;
    path_ = ::testing::TempDir() + "protocol_guard_code.reg";
    // The temporary stream is closed at the end of this statement, so the text is on file before
    // the variable leads a reader to it.
    std::ofstream(path_, std::ios::trunc) << text;
    setenv("VELTO_REGISTRY", path_.c_str(), 1);
  }
  // Puts the environment back before removing the file, so the variable no longer names it once it
  // is gone.
  ~ScopedStore() {
    if (had_old_) {
      setenv("VELTO_REGISTRY", old_.c_str(), 1);
    } else {
      unsetenv("VELTO_REGISTRY");
    }
    std::remove(path_.c_str());
  }

 private:
  std::string path_, old_;
  bool had_old_ = false;
};

// Reads the code through the store and checks it in the finished frame. For the stored dword the
// last byte is 0x4D + 0x11 + 0x22 + 0x33 + 0x44 = 0xF7.
TEST(Frames, BootEnterUsesTheStoredGuardCode) {
  // Ends in a newline so that a case can append its value line straight under the section.
  const std::string key = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\KTL\\Velto2000\\Config]\n";
  struct Case {
    const char* name;
    std::string store;
    const char* frame;
  } cases[] = {
      {"no setting: the default", key, "4D 5A 37 A5 C3 00 00 46"},
      {"a stored dword", key + "\"BootGuardCode\"=dword:11223344\n", "4D 11 22 33 44 00 00 F7"},
      {"a value of another type: the default", key + "\"BootGuardCode\"=\"11223344\"\n",
       "4D 5A 37 A5 C3 00 00 46"},
      {"a damaged store: the default", "not a registry store\n", "4D 5A 37 A5 C3 00 00 46"},
  };
  for (const auto& c : cases) {
    // Lives until the end of the iteration, so the call below reads this case's text. The path
    // never changes between cases, so a code remembered from the first case would fail the second.
    ScopedStore store(c.store);
    // Exactly the frame's size: BuildBootEnter may not write past byte 7.
    uint8_t out[8];
    BuildBootEnter(out, BootGuardCode());
    EXPECT_EQ(Hex(out, 8), c.frame) << c.name;
  }
}

TEST(Frames, StopAddressByFirmware) {
  EXPECT_EQ(ProgramStopAddress(500), 0x5000);
  // 499 and 501 lie on either side of 500, which shows that 500 is a single exception and not the
  // start or end of a range.
  for (int version : {499, 501, 600, 899, 998}) EXPECT_EQ(ProgramStopAddress(version), 0x9000);
}

TEST(Checks, Crc16IsCcittFalse) {
  const auto* text = reinterpret_cast<const uint8_t*>("123456789");
  // Index 8 covers all nine characters; 0x29B1 is the published check value of this CRC for that
  // text.
  EXPECT_EQ(Crc16(text, 8), 0x29B1);
  EXPECT_EQ(Crc16(text, 0), 0xC782) << "the index is the last byte covered";
}

TEST(Checks, Sums) {
  const uint8_t frame[8] = {0xC8, 0x20, 0, 0, 0, 0, 0, 0x99};
  EXPECT_EQ(Sum8(frame), 0xE8) << "byte 7 is not summed";
  const uint8_t all_ff[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0};
  // Six times 0xFF plus 1 is 1531, and 1531 - 5 * 256 = 251 = 0xFB.
  EXPECT_EQ(Sum8(all_ff), 0xFB) << "Sum8 keeps 0xFF results and wraps";
  const uint8_t to_ff[5] = {0x06, 0x09, 0xF0, 0x00, 0x00};
  // 0x06 + 0x09 + 0xF0 = 0xFF, the one result that TimerSum replaces, by 0x00. The next case, one
  // lower, stays 0xFE.
  EXPECT_EQ(TimerSum(to_ff), 0x00);
  const uint8_t to_fe[5] = {0x06, 0x09, 0xEF, 0x00, 0x00};
  EXPECT_EQ(TimerSum(to_fe), 0xFE);
  const uint8_t wraps[5] = {0xFF, 0x02, 0, 0, 0};
  // 0xFF + 0x02 = 0x101 gives 0x01: the carry is dropped, not added back in, which would give
  // 0x02.
  EXPECT_EQ(TimerSum(wraps), 0x01);
  const uint8_t eight_ff[8] = {0xFF, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Sum8(eight_ff), 0xFF) << "Sum8 replaces nothing";
}

// Byte 15 must equal the sum of bytes 10 to 14 under the TimerSum rule, so a sum of 0xFF is
// accepted only when sent as 0x00.
TEST(Replies, TimerReplySum) {
  struct Case {
    const char* name;
    Bytes bytes10to15;
    bool valid;
  } cases[] = {
      {"plain sum", {0x01, 0x02, 0x03, 0x04, 0x05, 0x0F}, true},
      {"sum off by one", {0x01, 0x02, 0x03, 0x04, 0x05, 0x10}, false},
      {"summing to 0xFF with 0x00", {0xF0, 0x0F, 0x00, 0x00, 0x00, 0x00}, true},
      {"summing to 0xFF with 0xFF", {0xF0, 0x0F, 0x00, 0x00, 0x00, 0xFF}, false},
      {"sum wraps", {0xFF, 0xFF, 0x03, 0x00, 0x00, 0x01}, true},
  };
  for (const auto& c : cases) {
    uint8_t io[kIoBufferSize] = {};
    for (int i = 0; i < 10; ++i) io[i] = 0x77;  // not examined
    std::memcpy(io + 10, c.bytes10to15.data(), 6);
    EXPECT_EQ(TimerReplyValid(io), c.valid) << c.name;
  }
}

// A reply carries its CRC in the opposite order to a memory request. For the first row the CRC is
// 0x2E79, so 0x79 stands at 262 and 0x2E at 263. In the last row it is 0x4C4C, where the order
// can't show.
TEST(Replies, MemoryReplyCrcLowByteFirst) {
  struct Case {
    const char* name;
    Bytes data;  // the first data bytes; the rest are 0
    uint8_t at262, at263;
    bool valid;
  } cases[] = {
      {"Mgr Info reply, CRC low byte first", {0x84, 0x03, 0xDA, 0x00}, 0x79, 0x2E, true},
      {"CRC bytes swapped (the request's order)", {0x84, 0x03, 0xDA, 0x00}, 0x2E, 0x79, false},
      {"a data byte changed", {0x85, 0x03, 0xDA, 0x00}, 0x79, 0x2E, false},
      {"swapped but both CRC bytes equal", {0x00, 106}, 0x4C, 0x4C, true},
  };
  for (const auto& c : cases) {
    uint8_t io[kIoBufferSize] = {0x2A, 0x00, 0x00, 0x8F, 0xB7, 0x00};
    std::memcpy(io + 6, c.data.data(), c.data.size());
    io[262] = c.at262;
    io[263] = c.at263;
    for (int i = 264; i < kIoBufferSize; ++i) io[i] = 0x99;  // beyond the reply: not covered
    EXPECT_EQ(MemoryReplyValid(io), c.valid) << c.name;
  }
  const uint8_t io[kIoBufferSize] = {0x2A, 0, 0, 0x8F, 0xB7, 0, 0x84, 0x03, 0xDA, 0x00};
  // Words are low byte first and the offset counts bytes within the data part: 0x84, 0x03 is
  // 0x0384 = 900, and offset 2 gives 0x00DA = 218.
  EXPECT_EQ(ReplyDataWord(io, 0), 900);
  EXPECT_EQ(ReplyDataWord(io, 2), 218);
  EXPECT_EQ(ReplyDataByte(io, 0), 0x84);
}

// The two checks differ in strictness: a program answer passes on its leading 0x06 whatever
// follows, while a boot block answer is refused for 06 01 06, where only the middle byte differs
// from the accepted one.
TEST(Replies, ThreeByteAnswers) {
  struct Case {
    const char* name;
    Bytes answer;
    bool program, boot;
  } cases[] = {
      {"06 00 06", {0x06, 0x00, 0x06}, true, true},
      {"06 then anything", {0x06, 0x12, 0x34}, true, false},
      {"06 01 06", {0x06, 0x01, 0x06}, true, false},
      {"refusal 15 00 15", {0x15, 0x00, 0x15}, false, false},
      {"00 00 06", {0x00, 0x00, 0x06}, false, false},
  };
  for (const auto& c : cases) {
    uint8_t io[kIoBufferSize] = {};
    std::memcpy(io, c.answer.data(), 3);
    EXPECT_EQ(ProgramAnswerAccepted(io), c.program) << c.name;
    EXPECT_EQ(BootBlockAnswerAccepted(io), c.boot) << c.name;
  }
}

}  // namespace
