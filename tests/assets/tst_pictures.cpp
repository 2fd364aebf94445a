// SPDX-License-Identifier: GPL-3.0-or-later
#include <QImage>
#include <QPainter>
#include <QtTest>

#include <functional>

#include "humidity_table_geometry.h"
#include "painter_support.h"
#include "pictures.h"
#include "psychrometer_picture_geometry.h"
#include "results_header_geometry.h"

using namespace geometry;
using namespace psychrometer_picture;

Q_DECLARE_METATYPE(std::function<QImage(int)>)

namespace {

bool isBlack(QRgb pixel) { return (pixel & 0xffffff) == 0; }
bool isWhite(QRgb pixel) { return (pixel & 0xffffff) == 0xffffff; }

// The psychrometer's pixel at a task-page position.
QRgb pagePixel(const QImage& psychrometer, int x, int y) {
  return psychrometer.pixel(x - kPsychrometerLeft, y - kPsychrometerTop);
}

// The row of a lane (where a column lies) at a task-page row.
QList<QRgb> laneRow(const QImage& psychrometer, int laneLeft, int y) {
  QList<QRgb> row;
  for (int x = laneLeft; x < laneLeft + kColumnWidth; ++x)
    row.append(pagePixel(psychrometer, x, y));
  return row;
}

QList<QRgb> columnRow(const QImage& column, int y = 0) {
  QList<QRgb> row;
  for (int x = 0; x < column.width(); ++x) row.append(column.pixel(x, y));
  return row;
}

// The smallest rectangle holding every non-white pixel inside `area`; empty if none.
QRect ink(const QImage& picture, QRect area) {
  QRect found;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (!isWhite(picture.pixel(x, y))) found |= QRect(x, y, 1, 1);
  return found;
}

// Runs of consecutive columns that are black from `top` to `bottom`, left to right.
QList<QPair<int, int>> blackColumnRuns(const QImage& picture, int top, int bottom) {
  QList<QPair<int, int>> runs;
  for (int x = 0; x < picture.width(); ++x) {
    bool black = true;
    for (int y = top; y <= bottom && black; ++y) black = isBlack(picture.pixel(x, y));
    if (!black) continue;
    if (!runs.isEmpty() && runs.last().second == x - 1)
      runs.last().second = x;
    else
      runs.append({x, x});
  }
  return runs;
}

// A thermometer's x ranges as the description gives them, inclusive.
struct DescribedThermometer {
  int longMarkLeft, longMarkRight;
  int shortMarkLeft, shortMarkRight;
  int laneLeft, laneRight;  // the painted liquid strip, where the column lies
};

void addThermometers() {
  QTest::addColumn<DescribedThermometer>("t");
  QTest::newRow("dry") << DescribedThermometer{29, 104, 46, 86, 57, 74};
  QTest::newRow("wet") << DescribedThermometer{159, 234, 176, 216, 187, 204};
}

bool inLane(int x, int laneLeft, int laneRight) { return x >= laneLeft && x <= laneRight; }

}  // namespace

Q_DECLARE_METATYPE(DescribedThermometer)

class TestPictures : public QObject {
  Q_OBJECT

  QImage psychrometer_;
  QImage column_;
  QImage header_;
  QImage table_;
  QList<pictures::DrawnText> tableTexts_;

  QString tableText(QRect box) const {
    for (const pictures::DrawnText& drawn : tableTexts_)
      if (drawn.box == box) return drawn.text;
    return {};
  }

 private slots:
  void initTestCase() {
    QVERIFY(pictures::loadFonts(QStringLiteral(HUMIDITY_FONT_DIR)));
    psychrometer_ = pictures::paintPsychrometer(1);
    column_ = pictures::paintColumn(1);
    header_ = pictures::paintResultsHeader(1);
    table_ = pictures::paintHumidityTable(1, &tableTexts_);
    QCOMPARE(psychrometer_.size(), QSize(kPsychrometerWidth, kPsychrometerHeight));
    QCOMPARE(column_.size(), QSize(kColumnWidth, kColumnHeight));
  }

  // ---- Psychrometer ---------------------------------------------------------------------------

  // A 1-pixel black line on every whole degree, across the scale and the glass but not the lane.
  void longMarks_data() { addThermometers(); }
  void longMarks() {
    QFETCH(DescribedThermometer, t);
    for (int degree = kLowestDegree; degree <= kHighestDegree; ++degree) {
      const int row = markRow(degree);
      for (int x = t.longMarkLeft; x <= t.longMarkRight; ++x)
        if (!inLane(x, t.laneLeft, t.laneRight))
          QVERIFY2(isBlack(pagePixel(psychrometer_, x, row)),
                   qPrintable(QString("%1 °C, x %2").arg(degree).arg(x)));
      QVERIFY(!isBlack(pagePixel(psychrometer_, t.longMarkLeft - 1, row)));
      QVERIFY(!isBlack(pagePixel(psychrometer_, t.longMarkRight + 1, row)));
      for (int x : {t.longMarkLeft, t.longMarkRight})
        for (int y : {row - 1, row + 1})
          QVERIFY2(!isBlack(pagePixel(psychrometer_, x, y)),
                   qPrintable(QString("%1 °C").arg(degree)));
    }
  }

  // One short mark every step between the degrees and two past each end, and nothing between.
  void shortMarks_data() { addThermometers(); }
  void shortMarks() {
    QFETCH(DescribedThermometer, t);
    const int first = markRow(kHighestDegree) - kShortMarksBeyondEachEnd * kStepPixels;
    const int last = markRow(kLowestDegree) + kShortMarksBeyondEachEnd * kStepPixels;
    for (int row = first; row <= last; row += kStepPixels) {
      for (int x = t.shortMarkLeft; x <= t.shortMarkRight; ++x)
        if (!inLane(x, t.laneLeft, t.laneRight))
          QVERIFY2(isBlack(pagePixel(psychrometer_, x, row)),
                   qPrintable(QString("row %1, x %2").arg(row).arg(x)));
      for (int y = row + 1; y < row + kStepPixels && y < last; ++y)
        QVERIFY2(!isBlack(pagePixel(psychrometer_, t.shortMarkLeft, y)),
                 qPrintable(QString("row %1").arg(y)));
      const bool whole = row >= markRow(kHighestDegree) && row <= markRow(kLowestDegree) &&
                         (row - markRow(kHighestDegree)) % kPixelsPerDegree == 0;
      if (!whole) {
        QVERIFY(!isBlack(pagePixel(psychrometer_, t.shortMarkLeft - 1, row)));
        QVERIFY(!isBlack(pagePixel(psychrometer_, t.shortMarkRight + 1, row)));
      }
    }
    for (int row : {first - kStepPixels, last + kStepPixels}) {
      QVERIFY(!isBlack(pagePixel(psychrometer_, t.shortMarkLeft, row)));
      QVERIFY(!isBlack(pagePixel(psychrometer_, t.shortMarkRight, row)));
    }
  }

  // The lane holds no mark: empty glass, all rows alike, above the painted liquid, and the
  // column's own rows from the liquid's top down to the ring at the bulb.
  void laneShowsGlassThenLiquid_data() { addThermometers(); }
  void laneShowsGlassThenLiquid() {
    QFETCH(DescribedThermometer, t);
    const QList<QRgb> glass = laneRow(psychrometer_, t.laneLeft, kRestTop);
    QVERIFY(!glass.contains(qRgb(0, 0, 0)));
    QVERIFY(glass != columnRow(column_));
    const int scaleTop = markRow(kHighestDegree) - kShortMarksBeyondEachEnd * kStepPixels;
    for (int y = scaleTop - kStepPixels; y < kPaintedLiquidTop; ++y)
      QVERIFY2(laneRow(psychrometer_, t.laneLeft, y) == glass,
               qPrintable(QString("row %1").arg(y)));
    for (int y = kPaintedLiquidTop; y <= kLiquidBottom; ++y)
      QVERIFY2(laneRow(psychrometer_, t.laneLeft, y) == columnRow(column_),
               qPrintable(QString("row %1").arg(y)));
    QVERIFY(laneRow(psychrometer_, t.laneLeft, kLiquidBottom + 1) != columnRow(column_));
  }

  // Wherever the column stops, the tube shows one column from the reading down to the bulb.
  void columnJoinsPaintedLiquid_data() { addThermometers(); }
  void columnJoinsPaintedLiquid() {
    QFETCH(DescribedThermometer, t);
    for (int top = kRestTop; top <= kPaintedLiquidTop; top += kStepPixels) {
      QImage page = psychrometer_;
      QPainter(&page).drawImage(t.laneLeft - kPsychrometerLeft, top - kPsychrometerTop, column_);
      for (int y = top; y <= kLiquidBottom; ++y)
        QVERIFY2(laneRow(page, t.laneLeft, y) == columnRow(column_),
                 qPrintable(QString("top %1, row %2").arg(top).arg(y)));
      QVERIFY(laneRow(page, t.laneLeft, top - 1) != columnRow(column_));
    }
  }

  // A number on every even degree, centred on its mark, and none on the odd ones.
  void numbersStandOnEvenMarks() {
    const int left = kNumbersLeft, right = kNumbersRight;
    auto inkRows = [&](int from, int to) {
      QList<int> rows;
      for (int y = from; y <= to; ++y)
        for (int x = left; x <= right; ++x)
          if (qGray(pagePixel(psychrometer_, x, y)) < 128) {
            rows.append(y);
            break;
          }
      return rows;
    };
    for (int degree = kLowestDegree; degree <= kHighestDegree; ++degree) {
      const int mark = markRow(degree);
      if (degree % 2) {
        QVERIFY2(inkRows(mark - 3, mark + 3).isEmpty(), qPrintable(QString("%1 °C").arg(degree)));
        continue;
      }
      const QList<int> rows = inkRows(mark - kPixelsPerDegree / 2, mark + kPixelsPerDegree / 2);
      QVERIFY2(rows.size() >= 8, qPrintable(QString("%1 °C").arg(degree)));
      const double middle = (rows.first() + rows.last() + 1) / 2.0;
      QVERIFY2(std::abs(middle - (mark + 0.5)) <= 1, qPrintable(QString("%1 °C").arg(degree)));
    }
  }

  // Glass at both sides, a 10-pixel red band in the middle, the same in every row.
  void columnRowsAreIdentical() {
    const QList<QRgb> first = columnRow(column_);
    for (int y = 1; y < column_.height(); ++y) QVERIFY(columnRow(column_, y) == first);
    const int band = (kColumnWidth - kColumnBandWidth) / 2;
    for (int x = 0; x < kColumnWidth; ++x) {
      const QColor c = QColor(first[x]);
      const bool red = c.red() > 100 && c.red() > 2 * c.green() && c.red() > 2 * c.blue();
      QCOMPARE(red, x >= band && x < band + kColumnBandWidth);
    }
  }

  // ---- Results header -------------------------------------------------------------------------

  void headerRulesStandOnTheirLines() {
    QList<int> columns, rows;
    for (int x = 0; x < header_.width(); ++x) {
      bool black = true;
      for (int y = 0; y < header_.height() && black; ++y) black = isBlack(header_.pixel(x, y));
      if (black) columns.append(x + results_header::kLeft);
    }
    for (int y = 0; y < header_.height(); ++y) {
      bool black = true;
      for (int x = 0; x < header_.width() && black; ++x) black = isBlack(header_.pixel(x, y));
      if (black) rows.append(y + results_header::kTop);
    }
    QCOMPARE(columns, QList<int>(results_header::kVerticalLines.begin(),
                                 results_header::kVerticalLines.end()));
    QCOMPARE(rows, QList<int>(results_header::kHorizontalLines.begin(),
                              results_header::kHorizontalLines.end()));
  }

  // Each answer field stands wholly in its column's empty bottom cell, 9 pixels under the
  // middle line.
  void fieldsStandInTheirCells_data() {
    QTest::addColumn<int>("column");
    QTest::newRow("Edit_t1") << 0;
    QTest::newRow("Edit_t2") << 1;
    QTest::newRow("Edit_razn") << 2;
    QTest::newRow("Edit_vlaz") << 3;
  }
  void fieldsStandInTheirCells() {
    QFETCH(int, column);
    using namespace results_header;
    const QRect field(kFieldLefts[column], kFieldTop, kFieldWidth, kFieldHeight);
    const QRect cell(QPoint(kVerticalLines[column] + 1, kHorizontalLines[1] + 1),
                     QPoint(kVerticalLines[column + 1] - 1, kHorizontalLines[2] - 1));
    QVERIFY(cell.contains(field));
    QCOMPARE(field.top() - kHorizontalLines[1] - 1, 9);
    QVERIFY(ink(header_, cell.translated(-kLeft, -kTop)).isEmpty());
  }

  // Each title is centred in its cell and set line by line.
  void headerTitlesAreCentred_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("lines");
    QTest::newRow("dry reading") << 0 << 4;
    QTest::newRow("wet reading") << 1 << 4;
    QTest::newRow("difference") << 2 << 4;
    QTest::newRow("humidity") << 3 << 3;
  }
  void headerTitlesAreCentred() {
    QFETCH(int, column);
    QFETCH(int, lines);
    using namespace results_header;
    const QRect cell(
        QPoint(kVerticalLines[column] + 1 - kLeft, 1),
        QPoint(kVerticalLines[column + 1] - 1 - kLeft, kHorizontalLines[1] - 1 - kTop));
    const QRect text = ink(header_, cell);
    QVERIFY(!text.isEmpty());
    QVERIFY(cell.adjusted(3, 3, -3, -3).contains(text));
    QVERIFY(std::abs(text.center().x() - cell.center().x()) <= 2);
    QVERIFY(std::abs(text.center().y() - cell.center().y()) <= 4);
    int runs = 0;
    bool previous = false;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
      const bool inked = !ink(header_, QRect(cell.left(), y, cell.width(), 1)).isEmpty();
      if (inked && !previous) ++runs;
      previous = inked;
    }
    QCOMPARE(runs, lines);
  }

  // ---- Psychrometric table --------------------------------------------------------------------

  // Every cell as the pupil reads it, "0,5" to "5,5"; the whole degrees are the program's own
  // table and the "0,5" column holds only its first two readings.
  void tableCells_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("16") << 0 << QStringList{"94", "89", "83", "78", "73", "68",
                                            "63", "57", "53", "48", "43"};
    QTest::newRow("17") << 1 << QStringList{"95", "89", "84", "79", "74", "69",
                                            "64", "59", "54", "49", "45"};
    QTest::newRow("18") << 2 << QStringList{"",   "90", "84", "79", "75", "70",
                                            "65", "60", "56", "51", "46"};
    QTest::newRow("19") << 3 << QStringList{"",   "90", "85", "80", "75", "70",
                                            "66", "61", "57", "52", "48"};
    QTest::newRow("20") << 4 << QStringList{"",   "90", "85", "81", "76", "71",
                                            "67", "63", "58", "54", "50"};
    QTest::newRow("21") << 5 << QStringList{"",   "90", "86", "81", "77", "72",
                                            "68", "64", "59", "55", "51"};
    QTest::newRow("22") << 6 << QStringList{"",   "91", "86", "82", "77", "73",
                                            "69", "64", "60", "56", "52"};
    QTest::newRow("23") << 7 << QStringList{"",   "91", "87", "82", "78", "74",
                                            "70", "65", "62", "58", "54"};
    QTest::newRow("24") << 8 << QStringList{"",   "91", "87", "83", "78", "74",
                                            "70", "66", "63", "59", "55"};
  }
  void tableCells() {
    QFETCH(int, row);
    QFETCH(QStringList, cells);
    using namespace humidity_table;
    QCOMPARE(tableText(readingCell(row)), QString::number(16 + row));
    for (int column = 0; column < kDifferenceColumns; ++column) {
      QCOMPARE(tableText(dataCell(row, column)), cells[column]);
      if (cells[column].isEmpty()) QVERIFY(ink(table_, dataCell(row, column)).isEmpty());
    }
  }

  void tableHeadings() {
    using namespace humidity_table;
    const QStringList headings = {"0,5", "1,0", "1,5", "2,0", "2,5", "3,0",
                                  "3,5", "4,0", "4,5", "5,0", "5,5"};
    for (int column = 0; column < kDifferenceColumns; ++column)
      QCOMPARE(tableText(headingCell(column)), headings[column]);
    for (int row = 0; row < kDataRows; ++row)
      QCOMPARE(tableText(readingCell(row)), QString::number(16 + row));
    QCOMPARE(tableText(captionCell()), QString("Разность показаний термометров , °C"));
    QCOMPARE(tableText(unitCell()), QString("Относительная влажность, %"));
    QCOMPARE(tableText(readingHeadCell()), QString("показ. сух.\nтерм. °C"));
  }

  // Every text stays clear of its rules, and the numbers are large enough to read.
  void tableTextsFitTheirCells() {
    for (const pictures::DrawnText& drawn : tableTexts_) {
      const QRect text = ink(table_, drawn.box);
      QVERIFY2(!text.isEmpty(), qPrintable(drawn.text));
      QVERIFY2(drawn.box.adjusted(2, 2, -2, -2).contains(text), qPrintable(drawn.text));
    }
    for (int row = 0; row < humidity_table::kDataRows; ++row)
      QVERIFY(ink(table_, humidity_table::dataCell(row, 1)).height() >= 16);
  }

  // Squeezed to the task page's width by dropping pixel columns, every vertical rule remains.
  void tableRulesSurviveTheSqueeze() {
    using namespace humidity_table;
    const QImage shown =
        table_.scaled(kShownWidth, kHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const int top = horizontalRule(3), bottom = horizontalRule(kHorizontalRules - 1) + kRule - 1;
    QCOMPARE(blackColumnRuns(table_, top, bottom).size(), kVerticalRules);
    const auto runs = blackColumnRuns(shown, top, bottom);
    QCOMPARE(runs.size(), kVerticalRules);
    for (int i = 0; i < kVerticalRules; ++i)
      QVERIFY(std::abs(runs[i].first - verticalRule(i) * kShownWidth / kWidth) <= 1);
  }

  // ---- Every picture --------------------------------------------------------------------------

  void doubleScaleDoublesTheSize_data() {
    QTest::addColumn<std::function<QImage(int)>>("paint");
    QTest::newRow("photograph") << std::function<QImage(int)>(pictures::paintPhotograph);
    QTest::newRow("title") << std::function<QImage(int)>(pictures::paintTitle);
    QTest::newRow("psychrometer") << std::function<QImage(int)>(
        [](int scale) { return pictures::paintPsychrometer(scale); });
    QTest::newRow("column") << std::function<QImage(int)>(
        [](int scale) { return pictures::paintColumn(scale); });
    QTest::newRow("results header") << std::function<QImage(int)>(
        [](int scale) { return pictures::paintResultsHeader(scale); });
    QTest::newRow("table") << std::function<QImage(int)>(
        [](int scale) { return pictures::paintHumidityTable(scale); });
  }
  void doubleScaleDoublesTheSize() {
    QFETCH(std::function<QImage(int)>, paint);
    QCOMPARE(paint(2).size(), paint(1).size() * 2);
  }

  // At double scale a mark is a 2-pixel line on the doubled row and the lane holds the column.
  void psychrometerAtDoubleScale() {
    const QImage big = pictures::paintPsychrometer(2);
    const QImage bigColumn = pictures::paintColumn(2);
    const int row = 2 * (markRow(12) - kPsychrometerTop);
    const int x = 2 * (kDry.longMarkLeft - kPsychrometerLeft);
    QVERIFY(isBlack(big.pixel(x, row)) && isBlack(big.pixel(x + 1, row + 1)));
    QVERIFY(!isBlack(big.pixel(x, row - 1)) && !isBlack(big.pixel(x, row + 2)));
    const int liquid = 2 * (kPaintedLiquidTop - kPsychrometerTop);
    for (int dx = 0; dx < bigColumn.width(); ++dx)
      QCOMPARE(big.pixel(2 * (kDry.laneLeft - kPsychrometerLeft) + dx, liquid + 1),
               bigColumn.pixel(dx, 0));
  }

  // ---- At the ratios screens come in ------------------------------------------------------------

  void atRatio_data() {
    QTest::addColumn<double>("ratio");
    QTest::newRow("1") << 1.0;
    QTest::newRow("1.25") << 1.25;
    QTest::newRow("1.5") << 1.5;
    QTest::newRow("2") << 2.0;
    QTest::newRow("shrunk to 0.899") << 0.899;
  }

  // Left of the short marks only the long ones cross the scale: every one of them lies on whole
  // device rows, fully dark between fully light rows, all equally thick, and ends just above the
  // row where the column for its degree begins.
  void longMarksOnWholeRows_data() { atRatio_data(); }
  void longMarksOnWholeRows() {
    QFETCH(double, ratio);
    const QImage picture = pictures::paintPsychrometer(ratio);
    QCOMPARE(picture.width(), qRound(248 * ratio));
    for (const Thermometer& t : {kDry, kWet}) {
      const int x = int((t.longMarkLeft + 4.5 - kPsychrometerLeft) * ratio);
      QList<std::pair<int, int>> marks;  // first row, thickness
      // Down the white scale plate, page rows 184 to 607.
      for (int y = int((184 - kPsychrometerTop) * ratio) + 2;
           y < int((608 - kPsychrometerTop) * ratio) - 2; ++y) {
        const QRgb pixel = picture.pixel(x, y);
        const bool dark = qRed(pixel) < 40 && qGreen(pixel) < 40 && qBlue(pixel) < 40;
        const bool light = qGray(pixel) > 200;
        if (dark) {
          if (!marks.isEmpty() && marks.back().first + marks.back().second == y)
            ++marks.back().second;
          else
            marks.append({y, 1});
        } else {
          QVERIFY2(light, qPrintable(QString("grey row %1 between the marks").arg(y)));
        }
      }
      QCOMPARE(marks.size(), 25);
      const int thickness = std::max(1, qRound(ratio));
      for (int degree = 0; degree <= 24; ++degree) {
        const auto& mark = marks[24 - degree];
        QCOMPARE(mark.second, thickness);
        // The column for this degree stands at page row 219 + 15 * (24 - degree).
        const int columnTop = 219 + 15 * (24 - degree);
        QCOMPARE(mark.first + mark.second, qRound((columnTop - kPsychrometerTop) * ratio));
      }
    }
  }

  // The table's rules stay whole and equally thick, so every cell stays a closed box.
  void tableRulesWhole_data() { atRatio_data(); }
  void tableRulesWhole() {
    QFETCH(double, ratio);
    const QImage table = pictures::paintHumidityTable(ratio);
    using namespace humidity_table;
    const int row = int((horizontalRule(5) + 10.5) * ratio);  // through the data rows
    QList<std::pair<int, int>> runs;
    for (int x = 0; x < table.width(); ++x) {
      if (!isBlack(table.pixel(x, row))) continue;
      if (!runs.isEmpty() && runs.back().first + runs.back().second == x)
        ++runs.back().second;
      else
        runs.append({x, 1});
    }
    QCOMPARE(runs.size(), kVerticalRules);
    for (const auto& run : runs) QCOMPARE(run.second, runs.front().second);
  }

  // The header's rules lie on the device pixels their lines cover: full-height columns and
  // full-width rows of black, one per line, equally thick, each ending where its line ends.
  void headerRulesAtRatio_data() { atRatio_data(); }
  void headerRulesAtRatio() {
    QFETCH(double, ratio);
    using namespace results_header;
    const QImage header = pictures::paintResultsHeader(ratio);
    auto runs = [&](bool vertical) {
      QList<std::pair<int, int>> found;  // first pixel, thickness
      const int across = vertical ? header.width() : header.height();
      const int along = vertical ? header.height() : header.width();
      for (int i = 0; i < across; ++i) {
        bool black = true;
        for (int j = 0; j < along && black; ++j)
          black = isBlack(vertical ? header.pixel(i, j) : header.pixel(j, i));
        if (!black) continue;
        if (!found.isEmpty() && found.back().first + found.back().second == i)
          ++found.back().second;
        else
          found.append({i, 1});
      }
      return found;
    };
    const int thickness = std::max(1, qRound(ratio));
    const auto columns = runs(true), rows = runs(false);
    QCOMPARE(columns.size(), int(kVerticalLines.size()));
    QCOMPARE(rows.size(), int(kHorizontalLines.size()));
    for (std::size_t i = 0; i < kVerticalLines.size(); ++i) {
      QCOMPARE(columns[int(i)].second, thickness);
      QCOMPARE(columns[int(i)].first + thickness, qRound((kVerticalLines[i] + 1 - kLeft) * ratio));
    }
    for (std::size_t i = 0; i < kHorizontalLines.size(); ++i) {
      QCOMPARE(rows[int(i)].second, thickness);
      QCOMPARE(rows[int(i)].first + thickness, qRound((kHorizontalLines[i] + 1 - kTop) * ratio));
    }
  }

  // Every text of the table is drawn inside its cell, clear of the rules, and the whole-degree
  // cells hold their values at a readable size.
  void tableTextsFitAtRatio_data() { atRatio_data(); }
  void tableTextsFitAtRatio() {
    QFETCH(double, ratio);
    QList<pictures::DrawnText> drawn;
    const QImage table = pictures::paintHumidityTable(ratio, &drawn);
    QVERIFY(!drawn.isEmpty());
    const int rule = std::max(1, qRound(ratio));
    for (const pictures::DrawnText& text : drawn) {
      const QRect box(QPoint(qRound(text.box.left() * ratio), qRound(text.box.top() * ratio)),
                      QPoint(qRound((text.box.right() + 1) * ratio) - 1,
                             qRound((text.box.bottom() + 1) * ratio) - 1));
      // A rule may reach a pixel into the rounded box; the text keeps clear of that too.
      const QRect inner = box.adjusted(rule, rule, -rule, -rule);
      const QRect inked = ink(table, inner);
      QVERIFY2(!inked.isEmpty(), qPrintable(text.text));
      QVERIFY2(inner.adjusted(1, 1, -1, -1).contains(inked), qPrintable(text.text));
    }
    for (int row = 0; row < humidity_table::kDataRows; ++row)
      for (int column : {1, 3, 5, 7, 9}) {  // "1,0" ... "5,0"
        const QRect cell = humidity_table::dataCell(row, column);
        const QRect box(QPoint(qRound(cell.left() * ratio), qRound(cell.top() * ratio)),
                        QPoint(qRound((cell.right() + 1) * ratio) - 1,
                               qRound((cell.bottom() + 1) * ratio) - 1));
        QVERIFY(ink(table, box.adjusted(rule, rule, -rule, -rule)).height() >= 15 * ratio);
      }
  }
};

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
