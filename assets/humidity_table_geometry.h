// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include "pictures.h"

#include "tab_vlaz.h"

// The psychrometric table picture Image5: its rules and cells, in the picture's own pixels.
namespace humidity_table {

inline constexpr int kWidth = 686;
inline constexpr int kHeight = 462;
inline constexpr int kShownWidth = 681;  // the task page squeezes it by dropping pixel columns

// Rules are 2 pixels wide, so dropping a pixel column never erases one.
inline constexpr int kRule = 2;

inline constexpr int kDifferenceColumns = 11;  // 0,5 ... 5,5
inline constexpr int kDataRows = exercise::kTableRows;

inline constexpr int kReadingColumnWidth = 66;  // inside widths, rules not counted
inline constexpr int kDifferenceColumnWidth = 54;
inline constexpr int kCaptionRowHeight = 36;  // "Разность показаний термометров , °C"
inline constexpr int kHeadingRowHeight = 38;  // "0,5" ... "5,5"
inline constexpr int kUnitRowHeight = 38;     // "Относительная влажность, %"
inline constexpr int kDataRowHeight = 36;

// The difference a column stands for, in degrees.
constexpr double difference(int column) { return 0.5 * (column + 1); }

// Left edge of vertical rule i: 0 is the outer edge, 1 follows the readings column, 1 + c
// follows difference column c.
inline constexpr int kVerticalRules = kDifferenceColumns + 2;
constexpr int verticalRule(int i) {
  return i == 0 ? 0 : kRule + kReadingColumnWidth + (i - 1) * (kRule + kDifferenceColumnWidth);
}

// Top edge of horizontal rule i: 0 is the outer edge, 1 to 3 follow the caption, the headings
// and the unit line, 4 + r follows data row r.
inline constexpr int kHorizontalRules = kDataRows + 4;
constexpr int horizontalRule(int i) {
  constexpr int kHeaderRows[] = {kCaptionRowHeight, kHeadingRowHeight, kUnitRowHeight};
  int top = 0;
  for (int r = 0; r < i; ++r) top += kRule + (r < 3 ? kHeaderRows[r] : kDataRowHeight);
  return top;
}

static_assert(verticalRule(kVerticalRules - 1) + kRule == kWidth);
static_assert(horizontalRule(kHorizontalRules - 1) + kRule == kHeight);

// The inside of the cell between rules (left, top) and (left + 1, top + 1).
constexpr QRect between(int left, int top) {
  const int x = verticalRule(left) + kRule, y = horizontalRule(top) + kRule;
  return QRect(x, y, verticalRule(left + 1) - x, horizontalRule(top + 1) - y);
}

constexpr QRect dataCell(int row, int column) { return between(1 + column, 3 + row); }
constexpr QRect readingCell(int row) { return between(0, 3 + row); }
constexpr QRect headingCell(int column) { return between(1 + column, 1); }
constexpr QRect captionCell() {
  return QRect(between(1, 0).topLeft(), between(kDifferenceColumns, 0).bottomRight());
}
constexpr QRect unitCell() {
  return QRect(between(1, 2).topLeft(), between(kDifferenceColumns, 2).bottomRight());
}
constexpr QRect readingHeadCell() {
  return QRect(between(0, 0).topLeft(), between(0, 2).bottomRight());
}

}  // namespace humidity_table

namespace pictures {

// paintHumidityTable() that also lists every text it draws, so a test can read the cells.
QImage paintHumidityTable(Raster raster, QList<DrawnText>* drawn);

}  // namespace pictures
