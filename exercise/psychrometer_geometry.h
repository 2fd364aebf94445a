// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the psychrometer's parts stand, in task-page pixels. The drawing program and the code
// that moves the liquid columns both read these, so a column always stops at the drawn mark.
namespace geometry {

// The psychrometer picture's place on the task page and its size.
inline constexpr int kPsychrometerLeft = 8;
inline constexpr int kPsychrometerTop = 24;
inline constexpr int kPsychrometerWidth = 248;
inline constexpr int kPsychrometerHeight = 752;

// Scale range and motion.
inline constexpr int kLowestDegree = 0;
inline constexpr int kHighestDegree = 24;
inline constexpr int kPixelsPerDegree = 15;
inline constexpr int kStepPixels = 3;  // one short mark, 0.2 degree
inline constexpr int kStepsPerDegree = kPixelsPerDegree / kStepPixels;

// The long mark for t degrees lies on this row; the column top for t is the row just below.
constexpr int markRow(int degrees) { return 578 - kPixelsPerDegree * degrees; }
constexpr int columnTop(int degrees) { return markRow(degrees) + 1; }

inline constexpr int kRestTop = columnTop(kHighestDegree);  // 219, both columns at 24 degrees

// Tubes (glass), x ranges inclusive.
inline constexpr int kDryTubeLeft = 53, kDryTubeRight = 79;
inline constexpr int kWetTubeLeft = 183, kWetTubeRight = 209;

// Long marks (every degree) and short marks (every step), x ranges inclusive.
inline constexpr int kDryLongMarkLeft = 29, kDryLongMarkRight = 104;
inline constexpr int kWetLongMarkLeft = 159, kWetLongMarkRight = 234;
inline constexpr int kDryShortMarkLeft = 46, kDryShortMarkRight = 86;
inline constexpr int kWetShortMarkLeft = 176, kWetShortMarkRight = 216;
inline constexpr int kShortMarksBeyondEachEnd = 2;

// The liquid columns: one picture shared by both thermometers.
inline constexpr int kColumnWidth = 18;
inline constexpr int kColumnHeight = 210;
inline constexpr int kColumnBandWidth = 10;  // red liquid in the middle of the glass
inline constexpr int kDryColumnLeft = 57;
inline constexpr int kWetColumnLeft = 187;

// Liquid painted into the tubes from this row down to the bulbs, exactly under the columns.
inline constexpr int kPaintedLiquidTop = columnTop(11);  // 414
inline constexpr int kDryStripLeft = kDryColumnLeft,
                     kDryStripRight = kDryColumnLeft + kColumnWidth - 1;
inline constexpr int kWetStripLeft = kWetColumnLeft,
                     kWetStripRight = kWetColumnLeft + kColumnWidth - 1;

// The lowest top a measurement reaches (wet bulb at 11 degrees) still meets the painted liquid.
static_assert(kPaintedLiquidTop <= columnTop(11) + kColumnHeight);
static_assert(kRestTop + kColumnHeight >= kPaintedLiquidTop);

}  // namespace geometry
