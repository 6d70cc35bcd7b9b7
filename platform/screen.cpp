#include "platform/screen.h"

#include <QApplication>
#include <QFontDatabase>
#include <QWidget>
#include <QWindow>

namespace plat {
namespace {
struct Substitute {
  const char* named;
  const char* metricCompatible;
  QFont::StyleHint hint;
};
// The families the forms name and the families with the same character widths.
const Substitute kSubstitutes[] = {
    {"Times New Roman", "Liberation Serif", QFont::Serif},
    {"Arial", "Liberation Sans", QFont::SansSerif},
    {"MS Sans Serif", "Liberation Sans", QFont::SansSerif},
    {"Italics", "Liberation Sans", QFont::SansSerif},
};

const Substitute* SubstituteFor(const QString& family) {
  for (const Substitute& s : kSubstitutes)
    if (family.compare(QLatin1String(s.named), Qt::CaseInsensitive) == 0) return &s;
  return nullptr;
}

// The frame margins of a shown top-level window of this program, none without one.
QMargins FrameOfOtherWindows(const QWidget& self) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w == &self || !w->isVisible() || !w->isWindow()) continue;
    const QRect frame = w->frameGeometry(), inner = w->geometry();
    if (frame == inner) continue;
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom());
  }
  return QMargins();
}
}  // namespace

void InstallFaces() {
  static bool done = false;
  if (done) return;
  done = true;
  const QStringList families = QFontDatabase::families();
  for (const Substitute& s : kSubstitutes) {
    const QString named = QLatin1String(s.named);
    if (families.contains(named, Qt::CaseInsensitive)) continue;
    // Only where the machine has the named family's metric twin; otherwise the hint decides.
    if (families.contains(QLatin1String(s.metricCompatible), Qt::CaseInsensitive))
      QFont::insertSubstitution(named, QLatin1String(s.metricCompatible));
  }
}

QFont Face(const QString& family, double points, bool bold, bool italic) {
  InstallFaces();
  QFont f(family);
  const Substitute* s = SubstituteFor(family);
  if (s) f.setStyleHint(s->hint);
  if (s && QLatin1String(s->named) == QLatin1String("Italics")) italic = true;
  f.setPointSizeF(points);
  f.setBold(bold);
  f.setItalic(italic);
  return f;
}

void CentreFrameOver(QWidget& window, int left, int top, int width, int height) {
  const QRect frame = window.frameGeometry(), inner = window.geometry();
  QMargins m(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
             frame.bottom() - inner.bottom());
  if (!window.isVisible()) m = FrameOfOtherWindows(window);
  const int outerWidth = inner.width() + m.left() + m.right();
  const int outerHeight = inner.height() + m.top() + m.bottom();
  // move() places the outer frame's corner; the window manager puts the client inside.
  window.move(left + width / 2 - outerWidth / 2, top + height / 2 - outerHeight / 2);
}
}  // namespace plat
