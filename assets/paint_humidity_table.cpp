// SPDX-License-Identifier: GPL-3.0-or-later
#include <QPainter>

#include <array>

#include "humidity_table_geometry.h"
#include "painter_support.h"
#include "pictures.h"
#include "tab_vlaz.h"

namespace pictures {

namespace {

using namespace humidity_table;

// The printed table's half-degree column gives only its first two readings.
constexpr std::array kFirstColumnValues = {94, 95};

constexpr int kCaptionPixels = 22;
constexpr int kHeadingPixels = 22;
constexpr int kNumberPixels = 24;
constexpr int kReadingHeadPixels = 19;
constexpr double kReadingHeadPitch = 23;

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
  return QString::number(
      exercise::psychrometricHumidity(exercise::kTableFirstDegree + row, difference(column)));
}

// "0,5", "1,0", ... with the decimal comma the pupil reads.
QString differenceText(int column) {
  return QString::number(difference(column), 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

class TablePainter {
 public:
  TablePainter(QPainter& painter, QList<DrawnText>* drawn) : painter_(painter), drawn_(drawn) {}

  void centred(QRect box, const QString& text) {
    if (text.isEmpty()) return;
    drawTextCentredAt(painter_, QRectF(box).center(), text);
    if (drawn_) drawn_->append({box, text});
  }

  // Two lines read from bottom to top, as printed tables head a narrow column.
  void upright(QRect box, const QString& first, const QString& second) {
    painter_.save();
    painter_.translate(QRectF(box).center());
    painter_.rotate(-90);
    drawTextCentredAt(painter_, QPointF(0, -kReadingHeadPitch / 2), first);
    drawTextCentredAt(painter_, QPointF(0, kReadingHeadPitch / 2), second);
    painter_.restore();
    if (drawn_) drawn_->append({box, first + QLatin1Char('\n') + second});
  }

 private:
  QPainter& painter_;
  QList<DrawnText>* drawn_;
};

void drawRules(QPainter& painter) {
  auto vertical = [&](int rule, int fromRule, int toRule) {
    const int top = horizontalRule(fromRule);
    painter.fillRect(QRect(verticalRule(rule), top, kRule, horizontalRule(toRule) + kRule - top),
                     Qt::black);
  };
  auto horizontal = [&](int rule, int fromRule) {
    const int left = verticalRule(fromRule);
    painter.fillRect(QRect(left, horizontalRule(rule), kWidth - left, kRule), Qt::black);
  };
  const int last = kHorizontalRules - 1;
  vertical(0, 0, last);
  vertical(1, 0, last);
  vertical(kVerticalRules - 1, 0, last);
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

QImage paintHumidityTable(int scale, QList<DrawnText>* drawn) {
  QImage picture = newPicture({kWidth, kHeight}, scale, Qt::white);
  QPainter painter(&picture);
  painter.scale(scale, scale);
  drawRules(painter);

  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::black);
  TablePainter table(painter, drawn);

  painter.setFont(pictureFont(kCaptionPixels));
  table.centred(captionCell(), QStringLiteral("Разность показаний термометров , °C"));
  table.centred(unitCell(), QStringLiteral("Относительная влажность, %"));
  painter.setFont(pictureFont(kReadingHeadPixels));
  table.upright(readingHeadCell(), QStringLiteral("показ. сух."), QStringLiteral("терм. °C"));

  painter.setFont(pictureFont(kHeadingPixels, true));
  for (int column = 0; column < kDifferenceColumns; ++column)
    table.centred(headingCell(column), differenceText(column));
  painter.setFont(pictureFont(kNumberPixels, true));
  for (int row = 0; row < kDataRows; ++row)
    table.centred(readingCell(row), QString::number(exercise::kTableFirstDegree + row));

  painter.setFont(pictureFont(kNumberPixels));
  for (int row = 0; row < kDataRows; ++row)
    for (int column = 0; column < kDifferenceColumns; ++column)
      table.centred(dataCell(row, column), cellText(row, column));
  return picture;
}

QImage paintHumidityTable(int scale) { return paintHumidityTable(scale, nullptr); }

}  // namespace pictures
