// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// Asks an X11 window manager for a fixed dialog frame with a close box only: the window may be
// moved and closed, never resized, minimised or maximised, and its title shows no window-menu
// icon. Qt's own hints always offer resizing, so the window's are replaced. Call it once the
// window has its native window and before it is first shown; elsewhere it does nothing.
void askForCloseBoxOnly(QWidget& window);
