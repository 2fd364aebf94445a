// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

#include "psychrometer_geometry.h"

// The psychrometer picture and the column picture, in task-page pixels like the column motion in
// psychrometer_geometry.h, whose mark rows they are drawn on.
namespace psychrometer_picture {

// The psychrometer picture's place on the task page and its size.
inline constexpr int kPsychrometerLeft = 8;
inline constexpr int kPsychrometerTop = 24;
inline constexpr int kPsychrometerWidth = 248;
inline constexpr int kPsychrometerHeight = 752;

// The scale runs from here up to geometry::kHighestDegree.
inline constexpr int kLowestDegree = 0;
// The short marks run this many steps past each end of the scale.
inline constexpr int kShortMarksBeyondEachEnd = 2;

// The liquid column: one picture shared by both thermometers.
inline constexpr int kColumnWidth = 18;
inline constexpr int kColumnHeight = 210;
inline constexpr int kColumnBandWidth = 10;  // red liquid in the middle of the glass

// One thermometer of the two; x ranges inclusive.
struct Thermometer {
  int tubeLeft, tubeRight;            // the glass
  int laneLeft;                       // where its column stands, over the painted liquid
  int longMarkLeft, longMarkRight;    // every degree
  int shortMarkLeft, shortMarkRight;  // every step
  bool wet;
  const char* label;

  constexpr int laneRight() const { return laneLeft + kColumnWidth - 1; }
  constexpr int tubeWidth() const { return tubeRight - tubeLeft + 1; }
  constexpr double centreX() const { return (tubeLeft + tubeRight + 1) / 2.0; }
};

inline constexpr Thermometer kDry{.tubeLeft = 53,
                                  .tubeRight = 79,
                                  .laneLeft = 57,
                                  .longMarkLeft = 29,
                                  .longMarkRight = 104,
                                  .shortMarkLeft = 46,
                                  .shortMarkRight = 86,
                                  .wet = false,
                                  .label = "СУХ."};
inline constexpr Thermometer kWet{.tubeLeft = 183,
                                  .tubeRight = 209,
                                  .laneLeft = 187,
                                  .longMarkLeft = 159,
                                  .longMarkRight = 234,
                                  .shortMarkLeft = 176,
                                  .shortMarkRight = 216,
                                  .wet = true,
                                  .label = "УВЛАЖН."};
inline constexpr std::array kThermometers = {kDry, kWet};

// Both thermometers share one column picture, so their tubes must hold it at the same offset.
static_assert(kWet.tubeWidth() == kDry.tubeWidth());
static_assert(kWet.laneLeft - kWet.tubeLeft == kDry.laneLeft - kDry.tubeLeft);
static_assert(kDry.laneLeft >= kDry.tubeLeft && kDry.laneRight() <= kDry.tubeRight);

// Liquid painted into the tubes from this row down to the metal ring that holds the bulb's neck,
// exactly under the columns.
inline constexpr int kPaintedLiquidTop = geometry::columnTop(11);  // 414
inline constexpr int kLiquidBottom = 639;

// The lowest top a measurement reaches (wet bulb at 11 degrees) still meets the painted liquid,
// and a column at rest reaches down into it too.
static_assert(kPaintedLiquidTop <= geometry::columnTop(11) + kColumnHeight);
static_assert(geometry::kRestTop + kColumnHeight >= kPaintedLiquidTop);
// The lowest column (its top where the painted liquid starts) must end above the ring.
static_assert(kPaintedLiquidTop + kColumnHeight - 1 <= kLiquidBottom);

// The degree numbers stand in one column between the two scales.
inline constexpr int kNumbersLeft = kDry.longMarkRight + 1;
inline constexpr int kNumbersRight = kWet.longMarkLeft - 1;

inline constexpr int kFirstShortMarkRow =
    geometry::markRow(geometry::kHighestDegree) - kShortMarksBeyondEachEnd * geometry::kStepPixels;
inline constexpr int kLastShortMarkRow =
    geometry::markRow(kLowestDegree) + kShortMarksBeyondEachEnd * geometry::kStepPixels;

}  // namespace psychrometer_picture
