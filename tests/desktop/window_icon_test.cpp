// The icon the window manager is given for the main window and the NetPlay window: the
// pack's own king, as the X server holds it.
#include <cstring>

#include "tests/desktop/shell_on_desktop.h"

namespace {
// _NET_WM_ICON of a window: width, height and ARGB pixels, for each size given.
std::vector<std::uint32_t> IconProperty(xcb_window_t w) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  std::vector<std::uint32_t> out;
  const char* name = "_NET_WM_ICON";
  xcb_intern_atom_reply_t* a =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  if (a) {
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, a->atom, XCB_ATOM_CARDINAL, 0, 1 << 20), nullptr);
    if (r && r->format == 32) {
      const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
      out.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
  }
  std::free(a);
  xcb_disconnect(c);
  return out;
}

using WindowIcon = ShellOnDesktop;

TEST_F(WindowIcon, TheMainAndTheNetPlayWindowShowWhitesKing) {
  StartWithPack();
  Host();
  const QImage& sheet = *PicImage(PicGamePieces);
  const QRgb middle = sheet.pixel((PieceKing - 1) * 30 + 15, 15) | 0xFF000000u;
  for (QWidget* w : {static_cast<QWidget*>(&MainForm()), static_cast<QWidget*>(&ChatForm())}) {
    SCOPED_TRACE(w->windowTitle().toStdString());
    const auto id = static_cast<xcb_window_t>(w->winId());
    std::vector<std::uint32_t> icon;
    ASSERT_TRUE(xdesk::WaitUntil([&] {
      icon = IconProperty(id);
      return icon.size() >= 2;
    })) << "no icon";
    // The first size given: the king's 30 x 30, its disc opaque, its corners clear.
    ASSERT_EQ(icon[0], 30u);
    ASSERT_EQ(icon[1], 30u);
    ASSERT_GE(icon.size(), 2u + 30 * 30);
    EXPECT_EQ(icon[2 + 15 * 30 + 15], middle);
    EXPECT_EQ(icon[2] >> 24, 0u);
  }
}
}  // namespace
