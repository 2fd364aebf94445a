// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFontMetricsF>
#include <QPainter>

#include <vector>

#include "painter_support.h"
#include "pictures.h"
#include "results_header_geometry.h"

namespace pictures {

namespace {

using results_header::kHorizontalLines;
using results_header::kVerticalLines;

// A piece of a title line; `lowered` pieces are the small index digit of t1 and t2, drawn by
// hand because the font need not carry subscript glyphs.
struct Run {
  const char* text;
  bool lowered = false;
};
using Line = std::vector<Run>;

// Indexed by column, then line, then run. A lowered run may hold only decimal digits, because
// lineText turns each of its characters into a subscript by its digit value.
const std::vector<Line> kTitles[results_header::kColumns] = {
    {{{"Показания"}}, {{"сухого"}}, {{"термометра"}}, {{"t"}, {"1", true}, {",°C"}}},
    {{{"Показания"}}, {{"влажного"}}, {{"термометра"}}, {{"t"}, {"2", true}, {", °C"}}},
    {{{"Разность показаний"}},
     {{"сухого и влажного"}},
     {{"термометров"}},
     {{"t"}, {"1", true}, {" – t"}, {"2", true}, {", °C"}}},
    {{{"Относительная"}}, {{"влажность,"}}, {{"%"}}},
};

constexpr int kTitlePixels = 20;
constexpr int kIndexPixels = 14;
// Added to y, which grows downward, so the index digit sits below the baseline of its line.
constexpr double kIndexDrop = 5;
constexpr double kLinePitch = 24;

// Each run is measured in the font it is drawn in, so the total that centres a line matches the
// pen's steps along it.
double runWidth(const Run& run, const QFontMetricsF& main, const QFontMetricsF& index) {
  const QString text = QString::fromUtf8(run.text);
  return run.lowered ? index.horizontalAdvance(text) : main.horizontalAdvance(text);
}

// The line as read, the lowered digits as subscript characters.
QString lineText(const Line& line) {
  QString text;
  for (const Run& run : line) {
    const QString piece = QString::fromUtf8(run.text);
    if (!run.lowered) {
      text += piece;
      continue;
    }
    // The subscript digits are consecutive in Unicode from U+2080, so "2" becomes U+2080 + 2 =
    // U+2082.
    for (QChar digit : piece) text += QChar(u'₀' + digit.digitValue());
  }
  return text;
}

void drawLine(QPainter& painter, const Line& line, QPointF centre) {
  const QFont mainFont = pictureFont(kTitlePixels);
  const QFont indexFont = pictureFont(kIndexPixels);
  const QFontMetricsF main(mainFont), index(indexFont);
  double width = 0;
  for (const Run& run : line) width += runWidth(run, main, index);

  // The pen is on the baseline: half a capital's height below `centre` puts the middle of the main
  // font's capitals on it.
  QPointF pen(centre.x() - width / 2, centre.y() + main.capHeight() / 2);
  for (const Run& run : line) {
    painter.setFont(run.lowered ? indexFont : mainFont);
    // The drop goes into this run's position and not into the pen, so the next run returns to the
    // baseline.
    painter.drawText(pen + QPointF(0, run.lowered ? kIndexDrop : 0), QString::fromUtf8(run.text));
    pen.rx() += runWidth(run, main, index);
  }
}

}  // namespace

QStringList resultsHeaderTitle(int column) {
  QStringList lines;
  // A column out of range gets an empty list.
  if (column < 0 || column >= results_header::kColumns) return lines;
  for (const Line& line : kTitles[column]) lines.append(lineText(line));
  return lines;
}

// Texts are appended to `drawn` column by column, top line first; what the list already holds
// stays.
QImage paintResultsHeader(Raster raster, QList<DrawnText>* drawn) {
  QImage picture = newPicture({results_header::kWidth, results_header::kHeight}, raster, Qt::white);
  QPainter painter;
  beginPicture(painter, picture, raster);
  // From here on coordinates are task-page pixels, the ones `drawn` reports.
  painter.translate(-results_header::kLeft, -results_header::kTop);

  for (int x : kVerticalLines)
    fillCrisp(painter,
              QRect(QPoint(x, kHorizontalLines.front()), QPoint(x, kHorizontalLines.back())),
              Qt::black);
  for (int y : kHorizontalLines)
    fillCrisp(painter, QRect(QPoint(kVerticalLines.front(), y), QPoint(kVerticalLines.back(), y)),
              Qt::black);

  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::black);
  // A rule fills its whole pixel, hence the + 1: between rules at 10 and 20 the free space runs
  // from 11 to 20, with its middle at 15.5.
  const double middleY = (kHorizontalLines[0] + kHorizontalLines[1] + 1) / 2.0;
  for (int column = 0; column < results_header::kColumns; ++column) {
    const double centreX = (kVerticalLines[column] + kVerticalLines[column + 1] + 1) / 2.0;
    const std::vector<Line>& title = kTitles[column];
    // Four lines start 24 * 3 / 2 = 36 above the middle, three start 24 above.
    const double first = middleY - kLinePitch * double(title.size() - 1) / 2;
    for (std::size_t i = 0; i < title.size(); ++i) {
      const QPointF centre(centreX, first + kLinePitch * double(i));
      drawLine(painter, title[i], centre);
      if (drawn) drawn->append({{}, lineText(title[i]), centre});
    }
  }
  return picture;
}

}  // namespace pictures
