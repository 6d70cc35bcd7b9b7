#pragma once
// Wall clock, monotonic counter and sleep: the program's only sources of time.
// Tests replace them with a fixed, scriptable clock.
#include <functional>
#include <string>

namespace plat {

struct DateTime {
  int year = 2000, month = 1, day = 1;  // month 1..12
  int hour = 0, minute = 0, second = 0;
};

DateTime LocalNow();
// Seconds from an arbitrary fixed origin, never going backwards.
double MonotonicSeconds();
void SleepMs(int ms);

// "Jan".."Dec" whatever the locale; "" outside 1..12.
const char* MonthAbbrev(int month);
// "yyyy-mmm-d hh:mm:ss"
std::string FormatErrorStamp(const DateTime& t);
// "d-mmm-yyyy, hh:mm:ss"
std::string FormatLogStamp(const DateTime& t);

// Seams for tests; an empty function restores the real clock.
void SetWallClock(std::function<DateTime()> fn);
void SetMonotonicClock(std::function<double()> fn);
void SetSleeper(std::function<void(int)> fn);

}  // namespace plat
