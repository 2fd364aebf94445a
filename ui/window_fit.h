// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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
// screen's own; `client` and `frame` are the window's inner and outer size in description pixels.
// A frame that fits keeps the ratio and is centred on the whole desktop, clamped at its top-left
// corner. One that does not has its inside shrunk uniformly until the frame fits the available
// part, and is centred there.
WindowFit fitWindow(QSize desktop, QRect available, double ratio, QSize client, QSize frame);
