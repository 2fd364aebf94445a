// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "screen_mode.h"

// Chooses the real switcher for this session: XRandR on an X11 display, nothing elsewhere.
std::unique_ptr<ScreenMode> makeScreenModeForSession();
