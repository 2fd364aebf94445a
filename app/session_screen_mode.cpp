// SPDX-License-Identifier: GPL-3.0-or-later
#include "session_screen_mode.h"

#include <QGuiApplication>

#include <cstdlib>

#include "mode_guardian.h"
#include "xrandr_screen_mode.h"

std::unique_ptr<ScreenMode> makeScreenModeForSession(ModeGuardian& guardian) {
  if (!sessionUsesXRandr(QGuiApplication::platformName().toStdString(),
                         std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE"))) {
    guardian.release();
    return std::make_unique<NoScreenMode>();
  }
  // Without the token nothing is switched. With it, the guardian stays even where there is no
  // RandR: it keeps this program the only one on the screen.
  if (guardian.holdsToken()) {
    auto xrandr = std::make_unique<XRandrScreenMode>(nullptr, &guardian);
    if (xrandr->canSwitch()) return xrandr;
  }
  return std::make_unique<NoScreenMode>();
}
