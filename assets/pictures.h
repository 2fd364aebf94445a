// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

// The window's pictures, each drawn by code. Every painter draws at `scale` (1 = the window's own
// pixels), so that sharper pictures for high-density screens come from the same code.
namespace pictures {

QImage paintPhotograph(int scale = 1);     // Image1, 276 x 176, opaque
QImage paintTitle(int scale = 1);          // Image2, 434 x 33, transparent where the page shows
QImage paintPsychrometer(int scale = 1);   // Image3, 248 x 752, opaque below its top 4 rows
QImage paintColumn(int scale = 1);         // Img_t1 / Img_t2, 18 x 210, opaque
QImage paintResultsHeader(int scale = 1);  // Image4, 681 x 167, opaque
QImage paintHumidityTable(int scale = 1);  // Image5, 686 x 462, opaque

}  // namespace pictures
