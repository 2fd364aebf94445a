// SPDX-License-Identifier: GPL-3.0-or-later
// Usage: map-timer [-r RATIO] [-p X,Y]... [-w MS] COMMAND [ARGUMENT...]
// Starts the command and times, from just before it starts, what a user sees on $DISPLAY: its
// first top-level window mapped, and its first complete frame on the screen. The frame is the
// first damage to that window after which every sample point (-p, in the window's described
// pixels, RATIO device pixels each) holds the value it still holds MS milliseconds after the map
// (-w, default 1500). Prints "PID MAP_MS FRAME_MS CPU_MS", the last the processor time the
// command's threads had spent when that frame came, and leaves the command running; or
// "PID failed REASON" (window vanished, an X error on it, nothing mapped in 30 s, no frame seen)
// with status 1.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

double nowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Milliseconds every thread of `pid` has spent on a processor, from the kernel's scheduler.
double cpuMs(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* folder = opendir(tasks.c_str());
  if (!folder) return -1;
  double ns = 0;
  while (const dirent* entry = readdir(folder)) {
    if (entry->d_name[0] == '.') continue;
    if (FILE* stat = std::fopen((tasks + "/" + entry->d_name + "/schedstat").c_str(), "r")) {
      double running = 0;
      if (std::fscanf(stat, "%lf", &running) == 1) ns += running;
      std::fclose(stat);
    }
  }
  closedir(folder);
  return ns / 1e6;
}

// X errors are expected on windows that come and go before the one that maps (BadWindow on a
// damage request); one on the window being timed fails the run.
XID watched = None;
XID watchedDamage = None;
std::string errorOnWatched;
int onError(Display* display, XErrorEvent* error) {
  if (watched != None && (error->resourceid == watched || error->resourceid == watchedDamage)) {
    char text[128];
    XGetErrorText(display, error->error_code, text, sizeof text);
    errorOnWatched = text;
  }
  return 0;
}

struct Point {
  int x, y;
};

// The sample points' pixel values, or an empty list when the window cannot be read.
std::vector<unsigned long> sample(Display* display, Window window, const std::vector<Point>& at) {
  std::vector<unsigned long> values;
  for (const Point& p : at) {
    XImage* image = XGetImage(display, window, p.x, p.y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return {};
    values.push_back(XGetPixel(image, 0, 0));
    XDestroyImage(image);
  }
  return values;
}

int usage(const char* self) {
  std::fprintf(stderr, "usage: %s [-r RATIO] [-p X,Y]... [-w MS] COMMAND [ARGUMENT...]\n", self);
  return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  double ratio = 1;
  double settleMs = 1500;
  std::vector<Point> described;
  int first = 1;
  for (; first + 1 < argc && argv[first][0] == '-'; first += 2) {
    const std::string option = argv[first];
    if (option == "-r") {
      ratio = std::atof(argv[first + 1]);
    } else if (option == "-w") {
      settleMs = std::atof(argv[first + 1]);
    } else if (option == "-p") {
      Point p{};
      if (std::sscanf(argv[first + 1], "%d,%d", &p.x, &p.y) != 2) return usage(argv[0]);
      described.push_back(p);
    } else {
      return usage(argv[0]);
    }
  }
  if (first >= argc || ratio <= 0) return usage(argv[0]);
  std::vector<Point> points;
  for (const Point& p : described)
    points.push_back({int(std::floor((p.x + 0.5) * ratio)), int(std::floor((p.y + 0.5) * ratio))});

  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "map-timer: cannot open the display\n");
    return 1;
  }
  int damageEvent = 0, damageError = 0;
  if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
    std::fprintf(stderr, "map-timer: the server has no DAMAGE extension\n");
    return 1;
  }
  XSetErrorHandler(onError);
  const int fd = ConnectionNumber(display);
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  // Without a window manager a new top-level window is a child of the root.
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  const double start = nowMs();
  const pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    execvp(argv[first], argv + first);
    _exit(127);
  }
  auto fail = [child](const char* reason) {
    std::printf("%d failed %s\n", int(child), reason);
    return 1;
  };

  // Damage is watched from each top-level window's creation, so no early frame is missed.
  std::map<Window, Damage> damages;
  double mappedAt = -1;
  struct Seen {
    double at;
    double cpu;
    std::vector<unsigned long> values;
  };
  std::vector<Seen> frames;
  while (true) {
    const double now = nowMs();
    if (mappedAt < 0 && now - start > 30000) return fail("nothing mapped in 30 s");
    if (mappedAt >= 0 && now - mappedAt >= settleMs) break;
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      const double at = nowMs();
      if (event.type == CreateNotify && !event.xcreatewindow.override_redirect) {
        damages[event.xcreatewindow.window] =
            XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty);
      } else if (event.type == MapNotify && !event.xmap.override_redirect && watched == None) {
        watched = event.xmap.window;
        if (!damages.count(watched))
          damages[watched] = XDamageCreate(display, watched, XDamageReportNonEmpty);
        watchedDamage = damages[watched];
        mappedAt = at;
      } else if ((event.type == UnmapNotify && event.xunmap.window == watched) ||
                 (event.type == DestroyNotify && event.xdestroywindow.window == watched)) {
        return fail("window vanished");
      } else if (event.type == damageEvent + XDamageNotify) {
        const auto* damage = reinterpret_cast<XDamageNotifyEvent*>(&event);
        XDamageSubtract(display, damage->damage, None, None);
        if (damage->drawable == watched && damage->damage == watchedDamage)
          frames.push_back({at, cpuMs(child), sample(display, watched, points)});
      }
      if (!errorOnWatched.empty()) return fail(("X error: " + errorOnWatched).c_str());
    }
    XFlush(display);
    pollfd wait{fd, POLLIN, 0};
    poll(&wait, 1, 5);
  }
  const std::vector<unsigned long> settled = sample(display, watched, points);
  XSync(display, False);
  if (!errorOnWatched.empty()) return fail(("X error: " + errorOnWatched).c_str());
  if (settled.size() != points.size()) return fail("window unreadable");
  // The first frame from which on the samples never change again.
  double frameAt = -1, frameCpu = -1;
  for (auto frame = frames.rbegin(); frame != frames.rend() && frame->values == settled; ++frame)
    frameAt = frame->at, frameCpu = frame->cpu;
  if (frameAt < 0) return fail("no frame seen");
  std::printf("%d %.2f %.2f %.2f\n", int(child), mappedAt - start, frameAt - start, frameCpu);
  return 0;
}
