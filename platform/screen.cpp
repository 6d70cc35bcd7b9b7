#include "platform/screen.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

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

QMargins MarginsOf(const QWidget& w) {
  const QRect frame = w.frameGeometry(), inner = w.geometry();
  return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                  frame.bottom() - inner.bottom());
}

// The corner of an outer frame of a size centred over an owner's outer frame.
QPoint CentredCorner(const QRect& owner, const QSize& outer) {
  return QPoint(owner.left() + owner.width() / 2 - outer.width() / 2,
                owner.top() + owner.height() / 2 - outer.height() / 2);
}

// Centres its window again by the window's own frame and size once that frame is known: the
// window manager frames a window some time after it is shown, seconds later on a loaded
// machine, so this looks every 20 ms for up to 15 s.
class FrameCentring : public QObject {
 public:
  FrameCentring(QWidget* window, QRect owner) : QObject(window), window_(window), owner_(owner) {
    timer_.setInterval(20);
    connect(&timer_, &QTimer::timeout, this, [this] { Look(); });
  }

  void Start() {
    if (timer_.isActive()) return;
    since_.start();
    timer_.start();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Show) Start();
    return false;
  }

 private:
  void Look() {
    const QMargins m = MarginsOf(*window_);
    if (m.isNull() && since_.elapsed() < 15000) return;
    timer_.stop();
    window_->removeEventFilter(this);
    // Where the frame now is, not where the guess meant it to be: a message box settles its
    // size only as it shows, and a move made before the window manager framed the window may
    // have placed the inner area, not the frame, at the corner.
    if (!m.isNull()) {
      const QPoint corner = CentredCorner(owner_, window_->size().grownBy(m));
      if (window_->frameGeometry().topLeft() != corner) window_->move(corner);
    }
    deleteLater();
  }
  QWidget* window_;
  QRect owner_;
  QTimer timer_;
  QElapsedTimer since_;
};

// The frame margins of a shown top-level window of this program, none without one.
QMargins FrameOfOtherWindows(const QWidget& self) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w == &self || !w->isVisible() || !w->isWindow()) continue;
    const QMargins m = MarginsOf(*w);
    if (!m.isNull()) return m;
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
  f.setPointSizeF(points);
  f.setBold(bold);
  f.setItalic(italic);
  return f;
}

void CentreFrameOver(QWidget& window, int left, int top, int width, int height) {
  const QRect owner(left, top, width, height);
  const QMargins own = MarginsOf(window);
  // A window that is showing but not yet framed (from its own show event) has no frame yet.
  const bool framed = window.isVisible() && !own.isNull();
  const QMargins m = framed ? own : FrameOfOtherWindows(window);
  const QPoint corner = CentredCorner(owner, window.size().grownBy(m));
  if (window.isVisible() && !framed) {
    // Shown but not yet framed: where the toolkit would put a frame it does not know of yet is
    // left to the window manager's timing, so the inner area is placed inside the frame guessed.
    window.setGeometry(QRect(corner + QPoint(m.left(), m.top()), window.size()));
  } else {
    window.move(corner);
  }
  if (framed) return;
  // The window manager may frame this window unlike the others (a dialog without a resize
  // handle, say): once its own frame is known, it is centred by that.
  auto* centring = new FrameCentring(&window, owner);
  if (window.isVisible()) {
    centring->Start();
  } else {
    window.installEventFilter(centring);
  }
}

QSize LargestWindowSize() {
  QRect span;
  for (const QScreen* s : QGuiApplication::screens()) span |= s->geometry();
  return span.isEmpty() ? QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX) : span.size();
}

bool OnAnyScreen(const QRect& r) {
  for (const QScreen* s : QGuiApplication::screens())
    if (s->geometry().intersects(r)) return true;
  return false;
}

QRect FitOnScreen(const QRect& frame) {
  QRect area;
  long long most = 0;
  for (const QScreen* s : QGuiApplication::screens()) {
    const QRect shared = s->geometry() & frame;
    const long long a = static_cast<long long>(shared.width()) * shared.height();
    if (!shared.isEmpty() && a > most) most = a, area = s->availableGeometry();
  }
  if (area.isEmpty() || area.contains(frame)) return frame;
  QRect r(frame.topLeft(), frame.size().boundedTo(area.size()));
  r.moveLeft(std::clamp(r.left(), area.left(), area.right() - r.width() + 1));
  r.moveTop(std::clamp(r.top(), area.top(), area.bottom() - r.height() + 1));
  return r;
}

QRect FitInnerOnScreen(const QWidget& window, const QRect& inner) {
  const QMargins m = window.isVisible() ? MarginsOf(window) : FrameOfOtherWindows(window);
  return FitOnScreen(inner.marginsAdded(m)).marginsRemoved(m);
}
}  // namespace plat
