// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame_hints.h"

#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <xcb/xcb.h>

// After Qt's headers: Xlib defines macros (Bool, Status) that Qt's would trip over.
#include <X11/Xlib.h>

#include "xcb_reply.h"

namespace {

// The Motif window manager hints, as window managers read them from _MOTIF_WM_HINTS.
constexpr unsigned kHintFunctions = 1U << 0;
constexpr unsigned kHintDecorations = 1U << 1;
constexpr unsigned kFunctionMove = 1U << 2;
constexpr unsigned kFunctionClose = 1U << 5;
constexpr unsigned kDecorationBorder = 1U << 1;
constexpr unsigned kDecorationTitle = 1U << 3;

}  // namespace

void askForCloseBoxOnly(QWidget& window) {
  const auto* x11 =
      qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 ? x11->display() : nullptr;
  if (!display) return;
  const Window id = static_cast<Window>(window.winId());
  const Atom hints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  // flags, functions, decorations, input mode, status
  const long value[5] = {kHintFunctions | kHintDecorations, kFunctionMove | kFunctionClose,
                         kDecorationBorder | kDecorationTitle, 0, 0};
  XChangeProperty(display, id, hints, hints, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(value), 5);
  XFlush(display);
}

namespace {

// How long a window manager may take to say which frame it will draw.
constexpr auto kFrameAnswerTime = std::chrono::milliseconds(250);
// Window managers answer within a millisecond or so: look often at first, then less and less.
constexpr auto kFirstFramePoll = std::chrono::microseconds(100);
constexpr auto kLongestFramePoll = std::chrono::milliseconds(2);

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return found;
}

// The first few 32-bit values of a window's property, if it has that many. (Errors, such as a
// window that has gone, come back in the reply instead of ending the program.)
std::optional<std::array<std::uint32_t, 4>> property(xcb_connection_t* connection,
                                                     xcb_window_t window, xcb_atom_t name,
                                                     xcb_atom_t type, unsigned count) {
  const auto reply = xcbreply::ask(connection, xcb_get_property, xcb_get_property_reply,
                                   std::uint8_t(0), window, name, type, std::uint32_t(0), count);
  std::optional<std::array<std::uint32_t, 4>> values;
  if (reply && reply->format == 32 &&
      xcb_get_property_value_length(reply.get()) >= int(4 * count)) {
    values.emplace();
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    for (unsigned i = 0; i < count && i < 4; ++i) (*values)[i] = data[i];
  }
  return values;
}

// A window manager that follows the desktop conventions names a window of its own on the root
// window, which names itself the same way; a stale name left by one that has ended does not.
bool managerRuns(xcb_connection_t* connection, xcb_window_t root) {
  const xcb_atom_t check = atom(connection, "_NET_SUPPORTING_WM_CHECK");
  const auto named = property(connection, root, check, XCB_ATOM_WINDOW, 1);
  if (!named) return false;
  const auto itself = property(connection, (*named)[0], check, XCB_ATOM_WINDOW, 1);
  return itself && (*itself)[0] == (*named)[0];
}

xcb_connection_t* x11Connection() {
  const auto* x11 =
      qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

}  // namespace

bool windowManagerRuns() {
  xcb_connection_t* connection = x11Connection();
  if (!connection) return true;
  return managerRuns(connection, xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root);
}

std::optional<QMargins> frameToCome(bool managed) {
  xcb_connection_t* connection = x11Connection();
  if (!connection) return std::nullopt;
  if (!managed) return QMargins();
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const xcb_window_t root = screen->root;

  // Asked for a stand-in with the window's own frame hints, never shown: the window itself is
  // made only once it is fitted, so that Qt places it by its frame as usual.
  const xcb_window_t standIn = xcb_generate_id(connection);
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, standIn, root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
  const xcb_atom_t hints = atom(connection, "_MOTIF_WM_HINTS");
  const std::uint32_t value[5] = {kHintFunctions | kHintDecorations, kFunctionMove | kFunctionClose,
                                  kDecorationBorder | kDecorationTitle, 0, 0};
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, standIn, hints, hints, 32, 5, value);
  const xcb_atom_t extents = atom(connection, "_NET_FRAME_EXTENTS");
  xcb_client_message_event_t request{};
  request.response_type = XCB_CLIENT_MESSAGE;
  request.format = 32;
  request.window = standIn;
  request.type = atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
  xcb_send_event(connection, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&request));
  xcb_flush(connection);
  // The answer is a property on the stand-in.
  std::optional<QMargins> frame;
  const auto deadline = std::chrono::steady_clock::now() + kFrameAnswerTime;
  std::chrono::microseconds poll = kFirstFramePoll;
  do {
    if (const auto got = property(connection, standIn, extents, XCB_ATOM_CARDINAL, 4)) {
      frame = QMargins(int((*got)[0]), int((*got)[2]), int((*got)[1]), int((*got)[3]));
      break;
    }
    std::this_thread::sleep_for(poll);
    poll = std::min<std::chrono::microseconds>(poll * 2, kLongestFramePoll);
  } while (std::chrono::steady_clock::now() < deadline);
  xcb_destroy_window(connection, standIn);
  xcb_flush(connection);
  return frame;
}
