// The icon the window manager is given for the main window and the NetPlay window: the
// pack's own king, as the X server holds it.
#include <QCoreApplication>
#include <filesystem>

#include "netplay/frmchat.h"
#include "netplay/netstate.h"
#include "tests/app/shell_fixture.h"
#include "tests/desktop/xdesktop.h"

namespace fs = std::filesystem;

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

class WindowIcon : public ShellTest {
 protected:
  void SetUp() override {
    OV_NEED_DESKTOP();
    ASSERT_TRUE(x_.ok());
    ASSERT_TRUE(x_.WindowManagerReady()) << "no window manager on the display";
    ShellTest::SetUp();
    ResetNetState();
    fs::copy_file(ovtest::BuiltProgramFolder() + "r.cpd", ovtest::ProgramFolder() + "r.cpd",
                  fs::copy_options::overwrite_existing);
    StartUp();
    ASSERT_EQ(ErrorLog(), "");
  }
  void TearDown() override {
    DestroyChatForm();
    ResetNetState();
    ShellTest::TearDown();
  }
  xdesk::Display x_;
};

TEST_F(WindowIcon, TheMainAndTheNetPlayWindowShowWhitesKing) {
  NetMode = 1;
  MyName = "Ann";
  NetPort = 0;  // any free port
  ShowChatForm();
  const QImage& sheet = *PicImage(PicGamePieces);
  const QRgb middle = sheet.pixel((PieceKing - 1) * 30 + 15, 15) | 0xFF000000u;
  for (QWidget* w : {static_cast<QWidget*>(&MainForm()), static_cast<QWidget*>(&ChatForm())}) {
    SCOPED_TRACE(w->windowTitle().toStdString());
    const auto id = static_cast<xcb_window_t>(w->winId());
    std::vector<std::uint32_t> icon;
    ASSERT_TRUE(xdesk::WaitUntil([&] {
      icon = IconProperty(id);
      return icon.size() >= 2;
    }, 30000)) << "no icon";
    // The first size given: the king's 30 x 30, its disc opaque, its corners clear.
    ASSERT_EQ(icon[0], 30u);
    ASSERT_EQ(icon[1], 30u);
    ASSERT_GE(icon.size(), 2u + 30 * 30);
    EXPECT_EQ(icon[2 + 15 * 30 + 15], middle);
    EXPECT_EQ(icon[2] >> 24, 0u);
  }
}
}  // namespace
