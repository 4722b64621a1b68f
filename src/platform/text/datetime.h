#pragma once
#include <string>

// Today's date in the system's short date format, and the time now in its long
// time format (the locale's formats).
std::string DateToStrNow();
std::string TimeToStrNow();
