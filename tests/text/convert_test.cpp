/*
 * Checks printf-style formatting, two string-to-integer readers that treat bad input in opposite
 * ways, and the current date and time as text. The loose reader must give a number for whatever it
 * gets, while the strict one must throw and quote the text.
 */
#include "platform/text/convert.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/text/exceptions.h"
#include "platform/text/format.h"

TEST(Format, PrintfPatterns) {
  // "timeout" has 7 characters, so %10s puts 3 blanks before it, after the literal one.
  EXPECT_EQ(Format("Comms Retry %10s %3d", "timeout", 101), "Comms Retry    timeout 101");
  EXPECT_EQ(Format("V%d.%02d", 9, 5), "V9.05");
  EXPECT_EQ(Format("%s", ""), "");
}

// Parsing ends at the first character that doesn't fit, no digits give 0, and out-of-range values
// clamp. 4294967338 is 2^32 + 42, so a reader that wrapped would return 42, not INT32_MAX.
TEST(StrToIntLoose, TypedNumbers) {
  struct Case {
    const char* name;
    const char* text;
    int32_t value;
  } cases[] = {
      {"empty", "", 0},
      {"plain", "42", 42},
      {"leading blanks", "   17", 17},
      {"minus sign", "-1", -1},
      {"plus sign", "+5", 5},
      {"stops at letter", "7x", 7},
      {"letters only", "abc", 0},
      {"two signs", "--3", 0},
      {"sign alone", "-", 0},
      {"blank inside", "1 2", 1},
      {"large password", "65536", 65536},
      {"int max", "2147483647", INT32_MAX},
      {"just above int max", "2147483648", INT32_MAX},
      {"low 32 bits would be 42", "4294967338", INT32_MAX},
      {"far beyond, many digits", "99999999999999999999999999", INT32_MAX},
      {"int min", "-2147483648", INT32_MIN},
      {"just below int min", "-2147483649", INT32_MIN},
      {"low 32 bits would be 1", "-4294967295", INT32_MIN},
      {"far below, leading blank", " -99999999999999999999x", INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToIntLoose(c.text), c.value) << c.name;
}

TEST(StrToInt, StrictConversion) {
  EXPECT_EQ(StrToInt("3"), 3);
  EXPECT_EQ(StrToInt(" 12"), 12);
  EXPECT_EQ(StrToInt("-4"), -4);
  EXPECT_EQ(StrToInt("$1F"), 31);
  EXPECT_EQ(StrToInt("0x10"), 16);
  // Hex digits need a prefix, a trailing blank is refused though a leading one passes, and
  // overflow throws instead of clamping.
  for (const char* bad : {"", "CA", "1 ", "A0", "-", "99999999999"}) {
    try {
      StrToInt(bad);
      // Without this, a call that returned normally would pass unnoticed.
      ADD_FAILURE() << "accepted '" << bad << "'";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), std::string("'") + bad + "' is not a valid integer value");
    }
  }
}

#include "platform/text/datetime.h"

TEST(DateTime, TodayAndNowInTheLocaleFormats) {
  const std::string date = DateToStrNow(), time = TimeToStrNow();
  EXPECT_FALSE(date.empty());
  // Order and separators vary by locale, so only a digit is required.
  EXPECT_NE(date.find_first_of("0123456789"), std::string::npos);
  // The long time format carries the seconds: two colons in every common locale.
  EXPECT_GE(std::count(time.begin(), time.end(), ':'), 2) << time;
  // and no time zone.
  EXPECT_EQ(time.find("UTC"), std::string::npos) << time;
  EXPECT_EQ(time.find("GMT"), std::string::npos) << time;
}
