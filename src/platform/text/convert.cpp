/*
 * Converts between text and integers in two ways: the loose form stops at the first character it
 * cannot use and clamps the result, while the strict form raises an exception on any such
 * character or on overflow. Both accumulate in 64 bits and check at every digit, so long input
 * cannot overflow the accumulator.
 */
#include "platform/text/convert.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "platform/text/exceptions.h"
#include "platform/text/format.h"

int32_t StrToIntLoose(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Saturates rather than wraps: a long number stays beyond every limit it is tested
  // against. Counting stops growing once past the range, however many digits follow.
  constexpr int64_t kBeyond = int64_t{INT32_MAX} + 2;
  int64_t value = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    value = std::min(value * 10 + (text[i] - '0'), kBeyond);
    ++i;
  }
  if (negative) value = -value;
  // The cap of 2147483649 lies outside the range with either sign, so the clamp yields the
  // matching end.
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int32_t StrToInt(const std::string& text) {
  auto fail = [&]() -> int32_t {
    throw EConvertError(Format("'%s' is not a valid integer value", text.c_str()));
  };
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Catches empty text as well as a sign or prefix with no digits after it, such as "-" or "0x".
  if (i >= text.size()) return fail();
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    int digit;
    if (std::isdigit(c)) {
      digit = c - '0';
    } else if (base == 16 && std::isxdigit(c)) {
      digit = std::tolower(c) - 'a' + 10;
    } else {
      return fail();
    }
    value = value * base + digit;
    // The negative limit is one higher, so "-2147483648" is accepted and "2147483648" is not.
    if (base == 10 && value > (negative ? 2147483648LL : 2147483647LL)) return fail();
    if (base == 16 && value > 0xFFFFFFFFLL) return fail();
  }
  if (negative) value = -value;
  // Hexadecimal input may fill all 32 bits and is reread as signed: "$FFFFFFFF" gives -1.
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

std::string IntToStr(int64_t value) { return std::to_string(value); }
