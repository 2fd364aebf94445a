// SPDX-License-Identifier: GPL-3.0-or-later
#include "humidity_table_geometry.h"
#include "pictures.h"
#include "psychrometer_picture_geometry.h"
#include "results_header_geometry.h"

namespace pictures {

// Maps a picture's name to its painter and, separately, to its size, through two chains of exact,
// case-sensitive comparisons. Both accept the same four names, so a new picture needs a branch in
// each. An unknown name gives a null image here.
QImage paintNamed(const QString& name, Raster raster) {
  if (name == QLatin1String("psychrometer")) return paintPsychrometer(raster);
  if (name == QLatin1String("column")) return paintColumn(raster);
  if (name == QLatin1String("resultsHeader")) return paintResultsHeader(raster);
  if (name == QLatin1String("humidityTable")) return paintHumidityTable(raster);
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
  // A default QSize is -1 by -1, so isValid() tells an unknown name apart.
  return {};
}

}  // namespace pictures
