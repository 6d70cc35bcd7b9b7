#include "platform/windowwait.h"

#include <glib.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include "platform/clock.h"

namespace plat {
namespace {
// A source of the toolkit's GLib loop that is due at the end of the sleep. It is made once;
// a sleep only sets when it is due, which wakes nothing (the loop asks the source itself).
struct DeadlineSource {
  GSource source;
  gint64 due;  // monotonic microseconds; 0 while no sleep runs
  bool passed;
};

DeadlineSource& Of(GSource* s) { return *reinterpret_cast<DeadlineSource*>(s); }

gboolean DeadlinePrepare(GSource* s, gint* timeout) {
  const DeadlineSource& d = Of(s);
  if (d.due == 0) {
    *timeout = -1;
    return FALSE;
  }
  const gint64 left = d.due - g_get_monotonic_time();
  if (left <= 0) return TRUE;
  *timeout = static_cast<gint>((left + 999) / 1000);  // whole milliseconds, rounded up
  return FALSE;
}

gboolean DeadlineCheck(GSource* s) { return Of(s).due != 0 && g_get_monotonic_time() >= Of(s).due; }

gboolean DeadlineDispatch(GSource* s, GSourceFunc, gpointer) {
  Of(s).passed = true;
  Of(s).due = 0;
  return G_SOURCE_CONTINUE;
}

GSourceFuncs g_deadlineFuncs = {DeadlinePrepare, DeadlineCheck, DeadlineDispatch, nullptr, nullptr, nullptr};
DeadlineSource* g_deadline = nullptr;

void Wait(int ms) {
  if (ms <= 0) return;
  // The loop waits in whole milliseconds, so the sleep ends within the millisecond after the
  // one asked for, as a timer-driven sleep does.
  g_deadline->passed = false;
  g_deadline->due = g_get_monotonic_time() + 1000LL * ms;
  while (!g_deadline->passed) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
}  // namespace

void InstallWindowWait() {
  // Only where the toolkit's events come through the thread's default GLib context.
  QAbstractEventDispatcher* dispatcher = QCoreApplication::instance() ? QCoreApplication::eventDispatcher() : nullptr;
  if (!dispatcher || !dispatcher->inherits("QEventDispatcherGlib")) return;
  if (!g_deadline) {
    GSource* source = g_source_new(&g_deadlineFuncs, sizeof(DeadlineSource));
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_attach(source, g_main_context_default());  // lives as long as the process
    g_deadline = reinterpret_cast<DeadlineSource*>(source);
  }
  SetSleeper(Wait);
}
}  // namespace plat
