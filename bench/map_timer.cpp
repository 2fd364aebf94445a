// SPDX-License-Identifier: GPL-3.0-or-later
// Usage: map-timer COMMAND [ARGUMENT...]
// Starts the command and waits for it to map a top-level window on $DISPLAY; prints
// "PID MILLISECONDS" and leaves the command running. Exits 1 when nothing is mapped in 30 s.
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace {
double nowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s COMMAND [ARGUMENT...]\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "map-timer: cannot open the display\n");
    return 1;
  }
  const int fd = ConnectionNumber(display);
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  // Without a window manager a new top-level window is a child of the root.
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  const double start = nowMs();
  const pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  while (nowMs() - start < 30000) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && !event.xmap.override_redirect) {
        std::printf("%d %.1f\n", int(child), nowMs() - start);
        return 0;
      }
    }
    pollfd wait{fd, POLLIN, 0};
    poll(&wait, 1, 100);
  }
  std::printf("%d -1\n", int(child));
  return 1;
}
