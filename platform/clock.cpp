/*
 * Answers wall-clock, monotonic and sleep requests from a replacement function when one is set,
 * and from the system otherwise. The three replacements are independent, so a scripted wall clock
 * leaves sleeps real until SetSleeper is called too. Both formatters work only on the DateTime
 * passed in and take the month name from MonthAbbrev.
 */
#include "platform/clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

namespace plat {
namespace {
std::function<DateTime()> g_wall;
std::function<double()> g_mono;
std::function<void(int)> g_sleep;
}  // namespace

DateTime LocalNow() {
  if (g_wall) return g_wall();
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

double MonotonicSeconds() {
  if (g_mono) return g_mono();
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void SleepMs(int ms) {
  // A replacement also receives zero and negative values; only the real sleep skips them.
  if (g_sleep) return g_sleep(ms);
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

const char* MonthAbbrev(int month) {
  static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return (month >= 1 && month <= 12) ? names[month - 1] : "";
}

std::string FormatErrorStamp(const DateTime& t) {
  char buf[64];
  // The day is not padded: 5 March 2024 at 07:08:09 gives "2024-Mar-5 07:08:09".
  std::snprintf(buf, sizeof buf, "%04d-%s-%d %02d:%02d:%02d", t.year, MonthAbbrev(t.month), t.day,
                t.hour, t.minute, t.second);
  return buf;
}

std::string FormatLogStamp(const DateTime& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d-%s-%04d, %02d:%02d:%02d", t.day, MonthAbbrev(t.month), t.year,
                t.hour, t.minute, t.second);
  return buf;
}

void SetWallClock(std::function<DateTime()> fn) { g_wall = std::move(fn); }
void SetMonotonicClock(std::function<double()> fn) { g_mono = std::move(fn); }
void SetSleeper(std::function<void(int)> fn) { g_sleep = std::move(fn); }

}  // namespace plat
