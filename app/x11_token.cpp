// SPDX-License-Identifier: GPL-3.0-or-later
#include "x11_token.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <string>

namespace x11token {

namespace {

using Clock = std::chrono::steady_clock;

// A window that vanishes before its error reaches us must not end the process.
class SwallowedErrors {
 public:
  explicit SwallowedErrors(Display* display)
      : display_(display), previous_(XSetErrorHandler([](Display*, XErrorEvent*) { return 0; })) {}
  ~SwallowedErrors() {
    XSync(display_, False);
    XSetErrorHandler(previous_);
  }
  SwallowedErrors(const SwallowedErrors&) = delete;
  SwallowedErrors& operator=(const SwallowedErrors&) = delete;

 private:
  Display* display_;
  XErrorHandler previous_;
};

// Asks for the window's DestroyNotify; false if it is gone already.
bool watch(Display* display, Window window) {
  if (window == None) return true;
  XSelectInput(display, window, StructureNotifyMask);
  XWindowAttributes attributes;
  return XGetWindowAttributes(display, window, &attributes) != 0;
}

enum class Heard { Shown, Gone, Nothing };

Heard awaitAnswer(Display* display, const Names& names, Window mine, Window guardian,
                  Window program, Clock::time_point deadline) {
  for (;;) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == DestroyNotify &&
          (event.xdestroywindow.window == guardian || event.xdestroywindow.window == program))
        return Heard::Gone;
      if (event.type == ClientMessage && event.xclient.window == mine &&
          event.xclient.message_type == names.shown && event.xclient.format == 32 &&
          guardian != None && Window(event.xclient.data.l[0]) == guardian)
        return Heard::Shown;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return Heard::Nothing;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    ::poll(&connection, 1, int(left));
  }
}

void sendMessage(Display* display, Window to, unsigned long type, Window about) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = to;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(about);
  XSendEvent(display, to, False, NoEventMask, &event);
  XFlush(display);
}

bool carriesKey(Display* display, const Names& names, Window window, std::uint64_t key) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, names.key, 0, 2, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) != Success)
    return false;
  bool same = false;
  if (data && type == XA_CARDINAL && format == 32 && count == 2) {
    // Xlib hands 32-bit items over as longs.
    const auto* parts = reinterpret_cast<const unsigned long*>(data);
    same = ((std::uint64_t(parts[0] & 0xffffffff) << 32) | (parts[1] & 0xffffffff)) == key;
  }
  if (data) XFree(data);
  return same;
}

}  // namespace

Names namesFor(Display* display) {
  const std::string screen = std::to_string(DefaultScreen(display));
  std::string guardian = "_HUMIDITY_LAB_S" + screen;
  std::string program = "_HUMIDITY_LAB_SWITCHER_S" + screen;
  char show[] = "_HUMIDITY_LAB_SHOW", shown[] = "_HUMIDITY_LAB_SHOWN", key[] = "_HUMIDITY_LAB_KEY";
  char* list[] = {guardian.data(), program.data(), show, shown, key};
  Atom atoms[std::size(list)] = {};
  XInternAtoms(display, list, int(std::size(list)), False, atoms);
  return {atoms[0], atoms[1], atoms[2], atoms[3], atoms[4]};
}

Window makeWindow(Display* display) {
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  return XCreateWindow(display, DefaultRootWindow(display), -100, -100, 1, 1, 0, 0, InputOnly,
                       nullptr, CWOverrideRedirect, &attributes);
}

Claim claim(Display* display, const Names& names, Window mine, std::uint64_t key, int patienceMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(patienceMs);
  const unsigned long parts[2] = {key >> 32, key & 0xffffffff};
  XChangeProperty(display, mine, names.key, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(parts), 2);
  SwallowedErrors swallowed(display);
  for (;;) {
    // Nobody else's request is served during the grab: test and take are one step.
    XGrabServer(display);
    const Window guardian = XGetSelectionOwner(display, names.guardian);
    const Window program = XGetSelectionOwner(display, names.program);
    const bool free = guardian == None && program == None;
    bool watched = true;
    if (free)
      XSetSelectionOwner(display, names.guardian, mine, CurrentTime);
    else
      watched = watch(display, guardian) && watch(display, program);
    XUngrabServer(display);
    XSync(display, False);
    if (free)
      return XGetSelectionOwner(display, names.guardian) == mine ? Claim::Taken : Claim::Failed;
    if (watched) {
      if (guardian != None) sendMessage(display, guardian, names.show, mine);
      // A program without its guardian cannot be asked: wait for it to end.
      const Heard heard = awaitAnswer(display, names, mine, guardian, program, deadline);
      if (heard == Heard::Shown) return Claim::Shown;
      if (heard == Heard::Nothing) return Claim::Silent;
    }
    if (Clock::now() >= deadline) return Claim::Silent;
  }
}

std::optional<Window> showRequest(const XEvent& event, const Names& names, Window mine) {
  if (event.type != ClientMessage || event.xclient.window != mine ||
      event.xclient.message_type != names.show || event.xclient.format != 32)
    return std::nullopt;
  return Window(event.xclient.data.l[0]);
}

void answerShown(Display* display, const Names& names, Window mine, Window requester) {
  sendMessage(display, requester, names.shown, mine);
}

bool takeForSwitching(Display* display, const Names& names, std::uint64_t key, Window window) {
  const Window guardian = XGetSelectionOwner(display, names.guardian);
  if (guardian == None || !carriesKey(display, names, guardian, key) ||
      XGetSelectionOwner(display, names.program) != None)
    return false;
  XSetSelectionOwner(display, names.program, window, CurrentTime);
  return XGetSelectionOwner(display, names.program) == window;
}

}  // namespace x11token
