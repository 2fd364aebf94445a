// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// Shrinks the controls inside `window` (not the window itself) uniformly by `zoom`: positions,
// sizes and type. Edges are rounded rather than sizes, so controls that met still meet.
// Qt draws nothing below a device pixel ratio of 1, so a window too large for its screen is
// shrunk here, in its own pixels, rather than by lowering the ratio.
void zoomControls(QWidget* window, double zoom);

// A length or position of the window's description once zoomed: rounded, or rounded down.
int zoomed(int pixels, double zoom);
int zoomedDown(int pixels, double zoom);
