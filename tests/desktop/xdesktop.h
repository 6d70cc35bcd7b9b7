#pragma once
// The X display the desktop tests run on, seen from outside the program the way a window
// manager and a person see it: managed windows, their outer frames, the close box, a drag.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRect>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/wait.h"

// Rectangles in failure messages as x, y, width and height.
inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}

namespace xdesk {

// Skips the test where no X server could start; fails where the window manager is missing.
#define OV_NEED_DESKTOP()                                                                 \
  do {                                                                                    \
    if (const char* why = std::getenv("OV_NO_X_SERVER")) GTEST_SKIP() << why;             \
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run through tests/desktop/on_desktop.sh"; \
  } while (0)

// Polls what the display says until `cond` holds, at most `limit` (a bound on a wait, not a
// timing test); this process's own windows go on receiving their events meanwhile.
inline bool WaitUntil(const std::function<bool()>& cond, std::chrono::milliseconds limit = ovtest::kWaitLimit) {
  return ovtest::WaitUntil(cond, [] { ovtest::PumpEvents(20); }, limit);
}

class Display {
 public:
  Display() {
    int screen = 0;
    c_ = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(c_)) return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; i < screen; ++i) xcb_screen_next(&it);
    root_ = it.data->root;
    rootSize_ = QRect(0, 0, it.data->width_in_pixels, it.data->height_in_pixels);
  }
  ~Display() {
    if (c_) xcb_disconnect(c_);
  }
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  bool ok() const { return c_ && !xcb_connection_has_error(c_); }
  QRect Screen() const { return rootSize_; }

  // Whether a window manager runs on the display and frames new windows. Found out once per
  // process: after a failed wait the next test fails at once instead of waiting again.
  bool WindowManagerReady() {
    static std::optional<bool> ready;
    if (!ready) ready = WaitForWindowManager();
    return *ready;
  }

  // The managed client windows of a process whose title is `title`.
  std::vector<xcb_window_t> Windows(qint64 pid, const std::string& title) {
    std::vector<xcb_window_t> out;
    for (std::uint32_t w : Cardinals(root_, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW)) {
      const std::vector<std::uint32_t> p = Cardinals(w, "_NET_WM_PID", XCB_ATOM_CARDINAL);
      if (p.empty() || p[0] != static_cast<std::uint32_t>(pid)) continue;
      if (Text(w, "_NET_WM_NAME") == title) out.push_back(w);
    }
    return out;
  }

  // The outer frame of a managed window: its client area grown by the frame the window
  // manager drew around it. Empty until the window manager has framed it.
  std::optional<QRect> OuterFrame(xcb_window_t w) {
    const std::vector<std::uint32_t> ext = Cardinals(w, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
    if (ext.size() != 4) return std::nullopt;
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
    xcb_translate_coordinates_reply_t* t =
        xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, w, root_, 0, 0), nullptr);
    std::optional<QRect> r;
    if (g && t) {
      // _NET_FRAME_EXTENTS: left, right, top, bottom.
      r = QRect(t->dst_x - static_cast<int>(ext[0]), t->dst_y - static_cast<int>(ext[2]),
                g->width + static_cast<int>(ext[0] + ext[1]), g->height + static_cast<int>(ext[2] + ext[3]));
    }
    std::free(g);
    std::free(t);
    return r;
  }

  // The frame once it has stayed the same for half a second (the window manager and the
  // program have finished placing it).
  std::optional<QRect> SettledFrame(xcb_window_t w) {
    std::optional<QRect> last;
    QElapsedTimer same;
    same.start();
    WaitUntil([&] {
      const std::optional<QRect> now = OuterFrame(w);
      if (!now || now != last) {
        last = now;
        same.restart();
        return false;
      }
      return same.elapsed() >= 500;
    });
    return last;
  }

  // The close box: asks the window manager to close the window, as a click on it does.
  void Close(xcb_window_t w) { SendToRoot(w, "_NET_CLOSE_WINDOW", {0, 2, 0, 0, 0}); }
  // Cuts the connection of the client that made the window, as xkill does and as a display
  // that goes away does: the server closes it from its side.
  void CutClient(xcb_window_t w) {
    xcb_kill_client(c_, w);
    xcb_flush(c_);
  }

  // A person's drag and resize through the window manager: the outer frame to `r`.
  void MoveResize(xcb_window_t w, const QRect& r) {
    // Gravity north-west (the frame's corner), x, y, width and height given, from a pager.
    const std::uint32_t flags = 1u | (0xFu << 8) | (2u << 12);
    // The window manager takes width and height as the client's.
    const std::vector<std::uint32_t> ext = Cardinals(w, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
    const int fw = ext.size() == 4 ? static_cast<int>(ext[0] + ext[1]) : 0;
    const int fh = ext.size() == 4 ? static_cast<int>(ext[2] + ext[3]) : 0;
    SendToRoot(w, "_NET_MOVERESIZE_WINDOW",
               {flags, static_cast<std::uint32_t>(r.x()), static_cast<std::uint32_t>(r.y()),
                static_cast<std::uint32_t>(r.width() - fw), static_cast<std::uint32_t>(r.height() - fh)});
  }

 private:
  // Waits until the window manager says it runs, then maps a probe window until it gets a
  // frame: a window manager still starting up may miss a window mapped meanwhile, so the
  // probe is mapped again every half second.
  bool WaitForWindowManager() {
    if (!WaitUntil([this] { return !Cardinals(root_, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).empty(); }))
      return false;
    const xcb_window_t probe = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, probe, root_, 0, 0, 50, 50, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    QElapsedTimer sinceMapped;
    const bool framed = ovtest::WaitUntil(
        [&] { return Cardinals(probe, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL).size() == 4; },
        [&] {
          if (!sinceMapped.isValid() || sinceMapped.hasExpired(500)) {
            xcb_unmap_window(c_, probe);
            xcb_map_window(c_, probe);
            xcb_flush(c_);
            sinceMapped.start();
          }
          ovtest::PumpEvents(20);
        });
    xcb_destroy_window(c_, probe);
    xcb_flush(c_);
    return framed;
  }

  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
  QRect rootSize_;

  xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(r);
    return a;
  }
  std::vector<std::uint32_t> Cardinals(xcb_window_t w, const char* prop, xcb_atom_t type) {
    std::vector<std::uint32_t> out;
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, Atom(prop), type, 0, 4096), nullptr);
    if (r && r->format == 32) {
      const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
      out.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    return out;
  }
  std::string Text(xcb_window_t w, const char* prop) {
    std::string out;
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, Atom(prop), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr);
    if (r && r->format == 8)
      out.assign(static_cast<const char*>(xcb_get_property_value(r)), static_cast<std::size_t>(xcb_get_property_value_length(r)));
    std::free(r);
    return out;
  }
  void SendToRoot(xcb_window_t w, const char* type, std::vector<std::uint32_t> data) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = w;
    e.type = Atom(type);
    for (std::size_t i = 0; i < data.size() && i < 5; ++i) e.data.data32[i] = data[i];
    xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(c_);
  }
};
}  // namespace xdesk
