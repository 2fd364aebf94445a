// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "screen_mode.h"

class ModeGuardian;

// Chooses the real switcher for this session: XRandR on an X11 display whose token the guardian
// holds, guarded by it; nothing elsewhere. The guardian is let go where there is no X screen.
std::unique_ptr<ScreenMode> makeScreenModeForSession(ModeGuardian& guardian);
