// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame_hints.h"

#include <QGuiApplication>
#include <QWidget>

// After Qt's headers: Xlib defines macros (Bool, Status) that Qt's would trip over.
#include <X11/Xlib.h>

namespace {

// The Motif window manager hints, as window managers read them from _MOTIF_WM_HINTS.
constexpr long kHintFunctions = 1L << 0;
constexpr long kHintDecorations = 1L << 1;
constexpr long kFunctionMove = 1L << 2;
constexpr long kFunctionClose = 1L << 5;
constexpr long kDecorationBorder = 1L << 1;
constexpr long kDecorationTitle = 1L << 3;

}  // namespace

void askForCloseBoxOnly(QWidget& window) {
  const auto* x11 =
      qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 ? x11->display() : nullptr;
  if (!display) return;
  const Window id = static_cast<Window>(window.winId());
  const Atom hints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  // flags, functions, decorations, input mode, status
  const long value[5] = {kHintFunctions | kHintDecorations, kFunctionMove | kFunctionClose,
                         kDecorationBorder | kDecorationTitle, 0, 0};
  XChangeProperty(display, id, hints, hints, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(value), 5);
  XFlush(display);
}
