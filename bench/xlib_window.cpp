// SPDX-License-Identifier: GPL-3.0-or-later
// Usage: xlib-window [STEPS]
// The floor for the figures: a plain Xlib window of the lab's client size that fills a rectangle
// where the photograph stands and outlines the page and the button places. With STEPS it then
// repaints an 18 x 3 strip every 50 ms, as a column step uncovers one, STEPS times, prints
// "cpu_per_step MS ms" and ends.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <initializer_list>

#include "callgrind_marks.h"

namespace {
double clockMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
}  // namespace

int main(int argc, char* argv[]) {
  const int steps = argc > 1 ? std::atoi(argv[1]) : 0;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  const int screen = DefaultScreen(display);
  const unsigned long white = WhitePixel(display, screen), black = BlackPixel(display, screen);
  const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 208, 44, 1184,
                                            812, 0, black, white);
  XStoreName(display, window, "xlib");
  XSelectInput(display, window, ExposureMask);
  const GC gc = XCreateGC(display, window, 0, nullptr);
  XMapWindow(display, window);
  auto paint = [&] {
    XSetForeground(display, gc, 0x1a7c3a);
    XFillRectangle(display, window, gc, 32, 48, 276, 176);
    XSetForeground(display, gc, black);
    XDrawRectangle(display, window, gc, 8, 8, 999, 799);
    for (int top : {580, 612, 644, 676, 766})
      XDrawRectangle(display, window, gc, 1012, top, 159, 27);
    XFlush(display);
  };
  double cpuStart = 0, next = 0;
  int done = -1;  // steps taken; -1 before the first exposure
  while (true) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != Expose || event.xexpose.count != 0) continue;
      paint();
      // As the Qt probes do: the steps begin once the window has settled.
      if (done < 0) done = 0, next = clockMs(CLOCK_MONOTONIC) + 1500;
    }
    if (done >= 0 && done == steps && steps > 0) break;
    int timeout = -1;
    if (done >= 0 && steps > 0) {
      const double now = clockMs(CLOCK_MONOTONIC);
      if (now >= next) {
        if (done == 0) {
          BENCH_STEPS_BEGIN();
          cpuStart = clockMs(CLOCK_PROCESS_CPUTIME_ID);
        }
        XSetForeground(display, gc, done % 2 ? 0xc00000 : 0x800000);
        XFillRectangle(display, window, gc, 65, 227 + 3 * done, 18, 3);
        XFlush(display);
        ++done;
        next += 50;
        continue;
      }
      timeout = int(next - now) + 1;
    }
    pollfd wait{ConnectionNumber(display), POLLIN, 0};
    poll(&wait, 1, timeout);
  }
  const double cpu = clockMs(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
  BENCH_STEPS_END();
  std::printf("cpu_per_step %.4f ms\n", cpu / steps);
  return 0;
}
