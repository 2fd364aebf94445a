// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The psychrometric table: relative humidity in percent by dry-bulb reading and difference.
namespace exercise {

inline constexpr int kTableFirstDegree = 16;
inline constexpr int kTableLastDegree = 24;
inline constexpr int kTableRows = kTableLastDegree - kTableFirstDegree + 1;
inline constexpr int kTableFirstDifference = 1;
inline constexpr int kTableColumns = 5;

// Row r is the dry reading 16 + r; column c is the difference 1 + c.
inline constexpr std::int32_t Tab_vlaz[kTableRows][kTableColumns] = {
    {89, 78, 68, 57, 48},  // 16
    {89, 79, 69, 59, 49},  // 17
    {90, 79, 70, 60, 51},  // 18
    {90, 80, 70, 61, 52},  // 19
    {90, 81, 71, 63, 54},  // 20
    {90, 81, 72, 64, 55},  // 21
    {91, 82, 73, 64, 56},  // 22
    {91, 82, 74, 65, 58},  // 23
    {91, 83, 74, 66, 59},  // 24
};

// Looks the humidity up for readings t1 (dry) and t2 (wet), both truncated toward zero.
// A reading outside the table leaves vlaz as it was; returns whether a cell was found.
bool lookupVlaz(double t1, double t2, std::int32_t& vlaz);

// The psychrometer formula the printed table follows, rounded to whole percent. The table picture
// takes its half-degree cells from it.
int psychrometricHumidity(double dryDegrees, double difference);

}  // namespace exercise
