// SPDX-License-Identifier: GPL-3.0-or-later
#include "font_configuration_ahead.h"

#include <fontconfig/fontconfig.h>

FontConfigurationAhead::FontConfigurationAhead() : reading_([] { FcInit(); }) {}

FontConfigurationAhead::~FontConfigurationAhead() { wait(); }

void FontConfigurationAhead::wait() {
  if (reading_.joinable()) reading_.join();
}
