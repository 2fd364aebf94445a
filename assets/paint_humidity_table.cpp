// SPDX-License-Identifier: GPL-3.0-or-later
#include <QPainter>

#include "humidity_table_geometry.h"
#include "humidity_table_texts.h"
#include "painter_support.h"
#include "pictures.h"
#include "tab_vlaz.h"

namespace pictures {

namespace {

using namespace humidity_table;

constexpr int kCaptionPixels = 22;
constexpr int kHeadingPixels = 22;
constexpr int kNumberPixels = 24;
constexpr int kReadingHeadPixels = 19;
// Distance between the centres of the two upright lines, 11.5 pixels to either side of the middle
// of the 66-pixel column.
constexpr double kReadingHeadPitch = 23;

// Draws each text and records it in the same step, so the list cannot drift from the picture.
// Texts take the painter's current font, which the caller sets beforehand; a null list turns
// recording off.
class TablePainter {
 public:
  TablePainter(QPainter& painter, QList<DrawnText>* drawn) : painter_(painter), drawn_(drawn) {}

  void centred(QRect box, const QString& text) {
    // Blank cells are neither drawn nor listed.
    if (text.isEmpty()) return;
    // The centre is taken in floating point because QRect::center() rounds to whole pixels: a
    // 54-pixel cell starting at 70 has its middle at 97, not 96.
    drawTextCentredAt(painter_, QRectF(box).center(), text);
    if (drawn_) drawn_->append({box, text, QRectF(box).center()});
  }

  // Two lines read from bottom to top, as printed tables head a narrow column.
  void upright(QRect box, const QString& first, const QString& second) {
    painter_.save();
    // After this move and the quarter turn, local x runs up the picture and local y to the right,
    // so the first line lands left of the second. Without the restore, later texts would be turned
    // too.
    painter_.translate(QRectF(box).center());
    painter_.rotate(-90);
    drawTextCentredAt(painter_, QPointF(0, -kReadingHeadPitch / 2), first);
    drawTextCentredAt(painter_, QPointF(0, kReadingHeadPitch / 2), second);
    painter_.restore();
    if (drawn_) drawn_->append({box, first + QLatin1Char('\n') + second, QRectF(box).center()});
  }

 private:
  QPainter& painter_;
  QList<DrawnText>* drawn_;
};

void drawRules(QPainter& painter) {
  // Reaches through the thickness of the lower rule, so corners are filled: from rule 1 at 38 to
  // rule 2 at 78 the height is 42.
  auto vertical = [&](int rule, int fromRule, int toRule) {
    const int top = horizontalRule(fromRule);
    fillCrisp(painter, QRect(verticalRule(rule), top, kRule, horizontalRule(toRule) + kRule - top),
              Qt::black);
  };
  auto horizontal = [&](int rule, int fromRule) {
    const int left = verticalRule(fromRule);
    fillCrisp(painter, QRect(left, horizontalRule(rule), kWidth - left, kRule), Qt::black);
  };
  const int last = kHorizontalRules - 1;
  vertical(0, 0, last);
  vertical(1, 0, last);
  vertical(kVerticalRules - 1, 0, last);
  // The inner rules break at the caption and unit rows, whose single cells span all the difference
  // columns.
  for (int rule = 2; rule < kVerticalRules - 1; ++rule) {
    vertical(rule, 1, 2);     // between the headings
    vertical(rule, 3, last);  // between the values
  }
  horizontal(0, 0);
  horizontal(1, 1);  // the readings column's head spans the three header rows
  horizontal(2, 1);
  for (int rule = 3; rule < kHorizontalRules; ++rule) horizontal(rule, 0);
}

}  // namespace

QImage paintHumidityTable(Raster raster, QList<DrawnText>* drawn) {
  QImage picture = newPicture({kWidth, kHeight}, raster, Qt::white);
  QPainter painter;
  beginPicture(painter, picture, raster);
  drawRules(painter);

  // Set only after the rules are drawn; from here on there is only text, and each font below holds
  // until the next setFont().
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::black);
  TablePainter table(painter, drawn);

  painter.setFont(pictureFont(kCaptionPixels));
  table.centred(captionCell(), captionText());
  table.centred(unitCell(), unitText());
  painter.setFont(pictureFont(kReadingHeadPixels));
  table.upright(readingHeadCell(), readingHeadFirstLine(), readingHeadSecondLine());

  painter.setFont(pictureFont(kHeadingPixels, true));
  for (int column = 0; column < kDifferenceColumns; ++column)
    table.centred(headingCell(column), differenceText(column));
  painter.setFont(pictureFont(kNumberPixels, true));
  for (int row = 0; row < kDataRows; ++row) table.centred(readingCell(row), readingText(row));

  painter.setFont(pictureFont(kNumberPixels));
  // The list is appended to, not cleared, and these cells come last, row by row. Seven cells of
  // the first column are blank, so a full run adds 115 entries.
  for (int row = 0; row < kDataRows; ++row)
    for (int column = 0; column < kDifferenceColumns; ++column)
      table.centred(dataCell(row, column), cellText(row, column));
  return picture;
}

QImage paintHumidityTable(Raster raster) { return paintHumidityTable(raster, nullptr); }

}  // namespace pictures
