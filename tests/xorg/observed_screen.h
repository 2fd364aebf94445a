// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

// What the server shows, read on a connection of the test's own; it would also hang if the code
// under test left the server grabbed.
struct ObservedScreen {
  QSize screen;
  QSize screenMm;
  QString output;
  QSize primary;
  QPoint position;
  unsigned long mode = 0;
  int rotation = 0;

  // Everything the program must give back, in one line that a failed comparison shows.
  QString configuration() const {
    return QStringLiteral("screen %1x%2 (%3x%4 mm), %5 %6x%7+%8+%9 mode 0x%10 rotation %11")
        .arg(screen.width())
        .arg(screen.height())
        .arg(screenMm.width())
        .arg(screenMm.height())
        .arg(output)
        .arg(primary.width())
        .arg(primary.height())
        .arg(position.x())
        .arg(position.y())
        .arg(mode, 0, 16)
        .arg(rotation);
  }
};

inline ObservedScreen observeScreen(const QByteArray& displayName) {
  ObservedScreen seen;
  Display* display = XOpenDisplay(displayName.constData());
  if (!display) return seen;
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  seen.screen = {DisplayWidth(display, screen), DisplayHeight(display, screen)};
  seen.screenMm = {DisplayWidthMM(display, screen), DisplayHeightMM(display, screen)};
  if (XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root)) {
    if (XRROutputInfo* output =
            XRRGetOutputInfo(display, resources, XRRGetOutputPrimary(display, root))) {
      seen.output = QString::fromLatin1(output->name);
      if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, output->crtc)) {
        seen.primary = QSize(crtc->width, crtc->height);
        seen.position = QPoint(crtc->x, crtc->y);
        seen.mode = crtc->mode;
        seen.rotation = crtc->rotation;
        XRRFreeCrtcInfo(crtc);
      }
      XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(resources);
  }
  XCloseDisplay(display);
  return seen;
}

// Where the named output's CRTC lies on the screen; empty where it is off or not there.
inline QRect outputGeometry(const QByteArray& displayName, const QString& name) {
  QRect geometry;
  Display* display = XOpenDisplay(displayName.constData());
  if (!display) return geometry;
  const Window root = DefaultRootWindow(display);
  if (XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root)) {
    for (int i = 0; i < resources->noutput && geometry.isNull(); ++i) {
      XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
      if (!output) continue;
      if (name == QLatin1String(output->name) && output->crtc)
        if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, output->crtc)) {
          if (crtc->mode) geometry = QRect(crtc->x, crtc->y, int(crtc->width), int(crtc->height));
          XRRFreeCrtcInfo(crtc);
        }
      XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(resources);
  }
  XCloseDisplay(display);
  return geometry;
}

// Runs xrandr on the test's $DISPLAY; true when it succeeded.
inline bool xrandr(const QStringList& arguments) {
  return QProcess::execute(QStringLiteral("xrandr"), arguments) == 0;
}

// Starting configurations the real programs meet and a size-only restore gets wrong: a refresh
// rate other than 60 Hz, and a screen larger than the output's mode; and a mode narrower and
// taller than 1600 x 900, whose way back passes a screen larger than either. The 50 Hz mode is
// made on first use.
inline bool setStartConfiguration(const QString& output, const QString& name) {
  if (name == QLatin1String("1920x1080 at 49.93 Hz")) {
    xrandr({"--newmode", "1920x1080_50", "141.50", "1920", "2032", "2232", "2544", "1080", "1083",
            "1088", "1114", "-hsync", "+vsync"});
    xrandr({"--addmode", output, "1920x1080_50"});
    return xrandr({"--output", output, "--mode", "1920x1080_50", "--fb", "1920x1080"});
  }
  if (name == QLatin1String("1280x1024"))
    return xrandr({"--output", output, "--mode", "1280x1024", "--fb", "1280x1024"});
  if (name == QLatin1String("1920x1080 on a 2400x1350 screen"))
    return xrandr({"--output", output, "--mode", "1920x1080", "--fb", "2400x1350"});
  return xrandr({"--output", output, "--mode", "1920x1080", "--fb", "1920x1080"});
}
