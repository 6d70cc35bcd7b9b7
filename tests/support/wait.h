#pragma once
// How a test waits: for a condition, with a deadline in wall time, letting events (or the
// program's frame loop) run meanwhile. Never a count of passes: an idle pass can take
// microseconds on one machine and milliseconds on a loaded one.
#include <QCoreApplication>
#include <QTest>
#include <chrono>
#include <functional>

namespace ovtest {

// How long a wait goes on before the test fails. Generous, because a loaded machine or a
// sanitizer build can be many times slower; a wait ends as soon as its condition holds.
inline constexpr std::chrono::milliseconds kWaitLimit{30000};

// Lets the events due run for about `ms` milliseconds, deferred deletes included.
inline void PumpEvents(int ms = 2) {
  QTest::qWait(ms);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs `step` (by default a moment of events) until `cond` holds; false when it still does
// not after `limit`.
inline bool WaitUntil(const std::function<bool()>& cond, const std::function<void()>& step = {},
                      std::chrono::milliseconds limit = kWaitLimit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!cond()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    if (step)
      step();
    else
      PumpEvents();
  }
  return true;
}

}  // namespace ovtest
