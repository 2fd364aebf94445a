// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// The window's pictures, each drawn by code.
namespace pictures {

// The device pixels a picture is drawn for: `ratio` of them to a window pixel (fractional ones
// included), and `phase`, how far past its first device pixel the picture's window-pixel origin
// lies, so that its rules fall where the neighbouring controls' edges do.
// `squeeze` narrows the picture further, for a control narrower than its picture.
struct Raster {
  Raster(double ratio = 1, QPointF phase = {}, double squeeze = 1)
      : ratio(ratio), phase(phase), squeeze(squeeze) {}
  double ratio;
  QPointF phase;
  double squeeze;
};

// These draw at whole scales only (1 = the window's own pixels): pixel by pixel.
QImage paintPhotograph(int scale = 1);  // Image1, 276 x 176, opaque
// The photograph ships as a JPEG drawn at this scale: enough for the densest screens, and
// libjpeg's n/8 scaling then decodes it straight to its size at every ratio in halves (2/8 at 1,
// 3/8 at 1.5, 4/8 at 2, ...), so the common screens need no smoothing after the decoder.
inline constexpr int kPhotographScale = 4;
QImage paintTitle(int scale = 1);  // Image2, transparent where the page shows
inline constexpr QSize kTitleSize(434, 33);
// The title ships drawn at scales 1 up to this.
inline constexpr int kTitleScales = 3;

// A text a painter drew, as it is read (the small lowered digits of t1 and t2 as ₁ and ₂): centred
// at `centre`, in the pixels its picture's geometry is given in, and in `box` where it fills one.
struct DrawnText {
  QRect box;
  QString text;
  QPointF centre;
};

// These draw at any ratio, their 1-pixel rules and marks on whole device pixels, every one of a
// kind equally thick. Those that draw texts list them in `drawn`, in the order drawn.
// Image3, 248 x 752, opaque below its top 4 rows; texts in task-page pixels.
QImage paintPsychrometer(Raster raster = {}, QList<DrawnText>* drawn = nullptr);
QImage paintColumn(Raster raster = {});  // Img_t1 / Img_t2, 18 x 210, opaque at phase 0
// Image4, 681 x 167, opaque; texts in task-page pixels.
QImage paintResultsHeader(Raster raster = {}, QList<DrawnText>* drawn = nullptr);
QImage paintHumidityTable(Raster raster = {});  // Image5, 686 x 462, opaque

// The lines of the results header's title over answer column `column` (0 the dry reading, 1 the
// wet one, 2 their difference, 3 the humidity), as the header draws them.
QStringList resultsHeaderTitle(int column);

// The picture a window control names in its description ("psychrometer", "column",
// "resultsHeader", "humidityTable"), drawn for `raster`; null for an unknown name.
QImage paintNamed(const QString& name, Raster raster);
// Its size in window pixels; empty for an unknown name.
QSize namedSize(const QString& name);

}  // namespace pictures
