// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace exercise {

// The current experiment. Zero before the first one; each measurement overwrites it.
struct Readings {
  double t1 = 0.0;        // dry-bulb reading, degrees
  double t2 = 0.0;        // wet-bulb reading, degrees
  std::int32_t vlaz = 0;  // relative humidity, percent
};

}  // namespace exercise
