// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the liquid columns stand, in task-page pixels. A measurement moves them in these steps,
// and the psychrometer picture draws its marks on these rows, so a column always stops at a mark.
namespace geometry {

// The scale's top degree, where both columns rest, and its spacing.
inline constexpr int kHighestDegree = 24;
inline constexpr int kPixelsPerDegree = 15;
inline constexpr int kStepPixels = 3;  // one short mark, 0.2 degree
inline constexpr int kStepsPerDegree = kPixelsPerDegree / kStepPixels;

// The long mark for t degrees lies on this row; the column top for t is the row just below.
constexpr int markRow(int degrees) { return 578 - kPixelsPerDegree * degrees; }
constexpr int columnTop(int degrees) { return markRow(degrees) + 1; }

inline constexpr int kRestTop = columnTop(kHighestDegree);  // 219, both columns at 24 degrees

}  // namespace geometry
