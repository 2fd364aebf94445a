// SPDX-License-Identifier: GPL-3.0-or-later
#include "humidity_table_texts.h"

#include <array>

#include "humidity_table_geometry.h"
#include "tab_vlaz.h"

namespace humidity_table {

namespace {

// The printed table's half-degree column gives only its first two readings.
constexpr std::array kFirstColumnValues = {94, 95};

}  // namespace

// Neither argument is checked: the row must be a data row and the column 0 to 10. Odd columns are
// whole degrees, so column 3 reads the table entry for 2 degrees.
QString cellText(int row, int column) {
  if ((column + 1) % 2 == 0) {  // a whole degree: the program's own table
    const int degrees = (column + 1) / 2;
    return QString::number(exercise::Tab_vlaz[row][degrees - exercise::kTableFirstDifference]);
  }
  if (column == 0) {
    return row < static_cast<int>(kFirstColumnValues.size())
               ? QString::number(kFirstColumnValues[static_cast<std::size_t>(row)])
               : QString();
  }
  // Columns 2, 4, 6, 8 and 10 arrive here, for differences of 1.5 to 5.5 degrees.
  return QString::number(
      exercise::psychrometricHumidity(exercise::kTableFirstDegree + row, difference(column)));
}

QString differenceText(int column) {
  // QString::number() writes a point in every locale, so the replacement always finds it: column 1
  // gives "1.0", then "1,0".
  return QString::number(difference(column), 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Counts from the same first degree as the formula in cellText(), so a row's heading and its
// humidities belong to one temperature.
QString readingText(int row) { return QString::number(exercise::kTableFirstDegree + row); }

QString captionText() { return QStringLiteral("Разность показаний термометров , °C"); }
QString unitText() { return QStringLiteral("Относительная влажность, %"); }
QString readingHeadFirstLine() { return QStringLiteral("показ. сух."); }
QString readingHeadSecondLine() { return QStringLiteral("терм. °C"); }

}  // namespace humidity_table
