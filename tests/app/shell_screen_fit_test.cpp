// A stored window frame kept within reach: moved onto the screen it shares the most with,
// sized down only where it is larger than that screen, left alone where it is whole on it.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <ostream>

#include "platform/screen.h"

// Rectangles in failure messages as x, y, width and height.
static void PrintTo(const QRect& r, std::ostream* os) {
  *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}

namespace {
TEST(ScreenFit, AFrameIsMovedWholeOntoItsScreenAndSizedDownOnlyWhereLarger) {
  ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
  const QRect s = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_GE(s.width(), 400);
  ASSERT_GE(s.height(), 300);
  struct Case {
    const char* what;
    QRect stored, restored;
  };
  const Case cases[] = {
      {"whole on the screen", {s.left() + 10, s.top() + 20, 300, 200}, {s.left() + 10, s.top() + 20, 300, 200}},
      {"the screen itself", s, s},
      {"off the right edge", {s.right() - 99, s.top() + 20, 300, 200}, {s.right() - 299, s.top() + 20, 300, 200}},
      {"off the left edge", {s.left() - 50, s.top() + 30, 300, 200}, {s.left(), s.top() + 30, 300, 200}},
      {"off the top", {s.left() + 40, s.top() - 10, 300, 200}, {s.left() + 40, s.top(), 300, 200}},
      {"off the bottom and right", {s.right() - 10, s.bottom() - 10, 300, 200},
       {s.right() - 299, s.bottom() - 199, 300, 200}},
      {"taller than the screen", {s.left() + 30, s.top() + 10, 300, s.height() + 100},
       {s.left() + 30, s.top(), 300, s.height()}},
      {"larger every way", {s.left() - 5, s.top() + 5, s.width() + 100, s.height() + 50}, s},
      {"on no screen: as it is", {s.right() + 1000, s.top(), 300, 200}, {s.right() + 1000, s.top(), 300, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(plat::FitOnScreen(c.stored), c.restored);
  }
}
}  // namespace
