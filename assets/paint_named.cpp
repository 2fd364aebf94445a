// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>

#include "humidity_table_geometry.h"
#include "pictures.h"
#include "psychrometer_picture_geometry.h"
#include "results_header_geometry.h"

namespace pictures {

namespace {

// A picture drawn pixel by pixel at whole scales, brought to `ratio`: drawn at the next whole
// scale up and smoothed down, never enlarged.
QImage atRatio(QImage (*paint)(int), double ratio) {
  const int scale = std::max(1, int(std::ceil(ratio - 1e-9)));
  const QImage drawn = paint(scale);
  if (std::abs(ratio - scale) < 1e-9) return drawn;
  return drawn.scaled(int(std::lround(drawn.width() * ratio / scale)),
                      int(std::lround(drawn.height() * ratio / scale)), Qt::IgnoreAspectRatio,
                      Qt::SmoothTransformation);
}

}  // namespace

QImage paintNamed(const QString& name, Raster raster) {
  if (name == QLatin1String("psychrometer")) return paintPsychrometer(raster);
  if (name == QLatin1String("column")) return paintColumn(raster);
  if (name == QLatin1String("resultsHeader")) return paintResultsHeader(raster);
  if (name == QLatin1String("humidityTable")) return paintHumidityTable(raster);
  if (name == QLatin1String("title")) return atRatio(paintTitle, raster.ratio);
  return {};
}

QSize namedSize(const QString& name) {
  using namespace psychrometer_picture;
  if (name == QLatin1String("psychrometer")) return {kPsychrometerWidth, kPsychrometerHeight};
  if (name == QLatin1String("column")) return {kColumnWidth, kColumnHeight};
  if (name == QLatin1String("resultsHeader"))
    return {results_header::kWidth, results_header::kHeight};
  if (name == QLatin1String("humidityTable"))
    return {humidity_table::kWidth, humidity_table::kHeight};
  if (name == QLatin1String("title")) return kTitleSize;
  return {};
}

}  // namespace pictures
