// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "window_scale.h"

// How the main window meets the desktop: the scale it is drawn at and where it stands.
struct WindowFit {
  WindowScale scale;
  QPoint position;  // the frame's top-left corner, in the screen's own (logical) pixels
};

// `desktop` and `available` (the part panels leave free) are in device pixels, `ratio` is the
// screen's own; `client` is the window's inside and `outer` its outside in the description, and
// `frame` is what the window manager (or Qt) really puts round the inside, in device pixels.
// A window whose inside and frame fit the available part keeps the ratio and stands where the
// description puts it: its described outside centred on the whole desktop, clamped at the
// top-left corner. One that does not has its inside shrunk uniformly until it fits with its
// frame, and the frame is centred on the available part.
WindowFit fitWindow(QSize desktop, QRect available, double ratio, QSize client, QSize outer,
                    QMargins frame);
