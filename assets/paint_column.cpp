// SPDX-License-Identifier: GPL-3.0-or-later
#include <QPainter>

#include "painter_support.h"
#include "pictures.h"
#include "psychrometer_picture_geometry.h"

namespace pictures {

// A flat-ended piece of the tube with its liquid: every row the same, so the column can stop at
// any 3-pixel step and still meet the liquid painted into the psychrometer below it. Drawn
// shifted by a fraction of a pixel, it may leave a sliver of its control uncovered: see-through,
// so the tube drawn behind it shows there rather than a dark line.
QImage paintColumn(Raster raster) {
  QImage picture =
      newPicture({psychrometer_picture::kColumnWidth, psychrometer_picture::kColumnHeight}, raster,
                 Qt::transparent, QImage::Format_ARGB32_Premultiplied);
  QPainter painter;
  beginPicture(painter, picture, raster);
  for (int x = 0; x < psychrometer_picture::kColumnWidth; ++x)
    fillCrisp(painter, QRect(x, 0, 1, psychrometer_picture::kColumnHeight),
              QColor(columnColour(x)));
  return picture;
}

}  // namespace pictures
