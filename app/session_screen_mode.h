// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "screen_mode.h"

class ModeGuardian;

// Chooses the real switcher for this session: XRandR on an X11 display, guarded by the guardian;
// nothing elsewhere, and then the guardian is let go.
std::unique_ptr<ScreenMode> makeScreenModeForSession(ModeGuardian& guardian);
