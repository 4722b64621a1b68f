#pragma once
#include <cstdint>
#include <string>

// Decimal conversion of typed numbers: leading blanks, one sign, then digits up to
// the first other character; empty or non-numeric text gives 0. A number beyond the
// signed 32-bit range gives the nearest end of it ("4294967297" gives 2147483647,
// "-9999999999" gives -2147483648).
int32_t StrToIntLoose(const std::string& text);

// The class library's strict conversion: leading blanks, a sign and a hexadecimal
// prefix ("$", "0x", "0X") are accepted; anything else, empty text included, raises
// EConvertError "'<text>' is not a valid integer value".
int32_t StrToInt(const std::string& text);

std::string IntToStr(int64_t value);
