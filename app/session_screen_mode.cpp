// SPDX-License-Identifier: GPL-3.0-or-later
#include "session_screen_mode.h"

#include <QGuiApplication>

#include <cstdlib>

#include "mode_guardian.h"
#include "xrandr_screen_mode.h"

std::unique_ptr<ScreenMode> makeScreenModeForSession(ModeGuardian& guardian) {
  if (sessionUsesXRandr(QGuiApplication::platformName().toStdString(),
                        std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE"))) {
    auto xrandr = std::make_unique<XRandrScreenMode>(nullptr, &guardian);
    if (xrandr->canSwitch()) return xrandr;
  }
  guardian.release();
  return std::make_unique<NoScreenMode>();
}
