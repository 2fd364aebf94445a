// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "psychrometer_geometry.h"

// Parts of the psychrometer picture that only the drawing fixes, in task-page pixels like
// psychrometer_geometry.h.
namespace psychrometer_picture {

// The painted liquid ends here, at the metal ring that holds the bulb's neck.
inline constexpr int kLiquidBottom = 639;

// The lowest column (its top where the painted liquid starts) must end above the ring.
inline constexpr int kLowestColumnBottom =
    geometry::kPaintedLiquidTop + geometry::kColumnHeight - 1;
static_assert(kLowestColumnBottom <= kLiquidBottom);

// The degree numbers stand in one column between the two scales.
inline constexpr int kNumbersLeft = geometry::kDryLongMarkRight + 1;
inline constexpr int kNumbersRight = geometry::kWetLongMarkLeft - 1;

// The short marks run two steps past each end of the scale.
inline constexpr int kFirstShortMarkRow =
    geometry::markRow(geometry::kHighestDegree) -
    geometry::kShortMarksBeyondEachEnd * geometry::kStepPixels;
inline constexpr int kLastShortMarkRow = geometry::markRow(geometry::kLowestDegree) +
                                         geometry::kShortMarksBeyondEachEnd * geometry::kStepPixels;

}  // namespace psychrometer_picture
