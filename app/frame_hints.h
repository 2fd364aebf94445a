// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <optional>

class QWidget;

// Asks an X11 window manager for a fixed dialog frame with a close box only: the window may be
// moved and closed, never resized, minimised or maximised, and its title shows no window-menu
// icon. Qt's own hints always offer resizing, so the window's are replaced. Call it once the
// window has its native window and before it is first shown; elsewhere it does nothing.
void askForCloseBoxOnly(QWidget& window);

// Whether a window manager runs: off X11, the session's compositor is one.
bool windowManagerRuns();

// The frame an X11 window manager will put round the window that askForCloseBoxOnly() asks for,
// in device pixels, asked before the window is made: none where no window manager runs (`managed`
// is the caller's windowManagerRuns(), asked once per start), nothing known where one does not
// answer within a moment, or off X11.
std::optional<QMargins> frameToCome(bool managed);
