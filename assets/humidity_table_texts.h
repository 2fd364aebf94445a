// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The texts of the psychrometric table picture Image5. The painter draws them and the window's
// accessible table reads them, so a screen reader hears exactly what the picture shows.
namespace humidity_table {

// The humidity in difference column `column` (0 is "0,5") of data row `row` (0 is 16 degrees);
// empty where the printed table leaves the cell blank.
QString cellText(int row, int column);
// "0,5", "1,0", ... "5,5", with the decimal comma the pupil reads.
QString differenceText(int column);
// "16" ... "24", the dry-bulb reading heading data row `row`.
QString readingText(int row);

QString captionText();  // over the difference columns
QString unitText();     // under the difference headings
// The two upright lines heading the readings column.
QString readingHeadFirstLine();
QString readingHeadSecondLine();

}  // namespace humidity_table
