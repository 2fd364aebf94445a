// SPDX-License-Identifier: GPL-3.0-or-later
#include <QImage>
#include <QPainter>
#include <QtTest>

#include <cmath>
#include <functional>
#include <map>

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

// The ratios screens come in: the described one, fractional ones, double, and a window shrunk
// for a 1366 x 768 desktop.
const QList<std::pair<const char*, double>> kRatios = {
    {"1", 1.0}, {"1.25", 1.25}, {"1.5", 1.5}, {"2", 2.0}, {"0.899", 0.899}};

// The device pixels [begin, end) that the painters give window pixels first ... last of a
// picture drawn at `ratio`: a rule one or two pixels thin keeps its far edge and is its
// thickness times the ratio, rounded, at least one pixel; anything wider has both edges rounded.
struct Span {
  int begin, end;
};
Span devicePixels(int first, int last, double ratio) {
  const int end = int(std::lround((last + 1) * ratio));
  const int thickness = last - first + 1;
  if (thickness <= 2) return {end - std::max(1, int(std::lround(thickness * ratio))), end};
  return {int(std::lround(first * ratio)), end};
}
Span devicePixels(int pixel, double ratio) { return devicePixels(pixel, pixel, ratio); }

// A tolerance of `pixels` window pixels in device pixels; rounding never gets finer below 1.
double windowPixels(double pixels, double ratio) { return pixels * std::max(1.0, ratio); }

// Where the pictures lie on the task page.
constexpr int kPsychrometerX = 8, kPsychrometerY = 24;
constexpr int kHeaderX = 288, kHeaderY = 56;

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

// Both thermometers at every ratio.
void addThermometersAtRatios() {
  QTest::addColumn<DescribedThermometer>("t");
  QTest::addColumn<double>("ratio");
  for (const auto& [name, ratio] : kRatios) {
    QTest::addRow("dry at %s", name) << DescribedThermometer{29, 104, 46, 86, 57, 74} << ratio;
    QTest::addRow("wet at %s", name) << DescribedThermometer{159, 234, 176, 216, 187, 204} << ratio;
  }
}

}  // namespace

Q_DECLARE_METATYPE(DescribedThermometer)

class TestPictures : public QObject {
  Q_OBJECT

  QImage psychrometer_;
  QImage column_;
  QImage header_;
  QImage table_;
  QList<pictures::DrawnText> tableTexts_;

  std::map<double, QImage> psychrometers_, headers_, tables_;

  // Each picture drawn once per ratio.
  const QImage& psychrometerAt(double ratio) {
    QImage& picture = psychrometers_[ratio];
    if (picture.isNull()) picture = pictures::paintPsychrometer(ratio);
    return picture;
  }
  const QImage& headerAt(double ratio) {
    QImage& picture = headers_[ratio];
    if (picture.isNull()) picture = pictures::paintResultsHeader(ratio);
    return picture;
  }
  const QImage& tableAt(double ratio) {
    QImage& picture = tables_[ratio];
    if (picture.isNull()) picture = pictures::paintHumidityTable(ratio);
    return picture;
  }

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

  // A 1-pixel black line on every whole degree, page row 578 - 15 t, across the scale and the
  // glass but not the lane, and nothing just beyond it.
  void longMarks_data() { addThermometersAtRatios(); }
  void longMarks() {
    QFETCH(DescribedThermometer, t);
    QFETCH(double, ratio);
    const QImage& picture = psychrometerAt(ratio);
    auto columns = [&](int left, int right) {
      return devicePixels(left - kPsychrometerX, right - kPsychrometerX, ratio);
    };
    const Span leftPart = columns(t.longMarkLeft, t.laneLeft - 1);
    const Span rightPart = columns(t.laneRight + 1, t.longMarkRight);
    for (int degree = 0; degree <= 24; ++degree) {
      const Span mark = devicePixels(578 - 15 * degree - kPsychrometerY, ratio);
      for (int y = mark.begin; y < mark.end; ++y) {
        for (const Span part : {leftPart, rightPart})
          for (int x = part.begin; x < part.end; ++x)
            QVERIFY2(isBlack(picture.pixel(x, y)),
                     qPrintable(QString("%1 °C, device %2, %3").arg(degree).arg(x).arg(y)));
        QVERIFY(!isBlack(picture.pixel(leftPart.begin - 1, y)));
        QVERIFY(!isBlack(picture.pixel(rightPart.end, y)));
      }
      for (int x : {leftPart.begin, rightPart.end - 1})
        for (int y : {mark.begin - 1, mark.end})
          QVERIFY2(!isBlack(picture.pixel(x, y)), qPrintable(QString("%1 °C").arg(degree)));
    }
  }

  // One short mark every step between the degrees and two past each end, and nothing between:
  // page rows 212 to 584, every third, on the rows the painters give a 1-pixel rule.
  void shortMarks_data() { addThermometersAtRatios(); }
  void shortMarks() {
    QFETCH(DescribedThermometer, t);
    QFETCH(double, ratio);
    const QImage& picture = psychrometerAt(ratio);
    auto rows = [&](int pageRow) { return devicePixels(pageRow - kPsychrometerY, ratio); };
    auto columns = [&](int left, int right) {
      return devicePixels(left - kPsychrometerX, right - kPsychrometerX, ratio);
    };
    // The mark stops at the lane on both sides.
    const Span leftPart = columns(t.shortMarkLeft, t.laneLeft - 1);
    const Span rightPart = columns(t.laneRight + 1, t.shortMarkRight);
    for (int row = 212; row <= 584; row += 3) {
      const Span mark = rows(row);
      for (int y = mark.begin; y < mark.end; ++y)
        for (const Span part : {leftPart, rightPart})
          for (int x = part.begin; x < part.end; ++x)
            QVERIFY2(isBlack(picture.pixel(x, y)),
                     qPrintable(QString("row %1, device %2, %3").arg(row).arg(x).arg(y)));
      if (row < 584)
        for (int y = mark.end; y < rows(row + 3).begin; ++y)
          QVERIFY2(!isBlack(picture.pixel(leftPart.begin, y)),
                   qPrintable(QString("below row %1, device row %2").arg(row).arg(y)));
      const bool whole = row >= 218 && row <= 578 && (row - 218) % 15 == 0;
      if (!whole)
        for (int y = mark.begin; y < mark.end; ++y) {
          QVERIFY2(!isBlack(picture.pixel(leftPart.begin - 1, y)),
                   qPrintable(QString::number(row)));
          QVERIFY2(!isBlack(picture.pixel(rightPart.end, y)), qPrintable(QString::number(row)));
        }
    }
    for (int row : {209, 587})
      for (int y = rows(row).begin; y < rows(row).end; ++y) {
        QVERIFY(!isBlack(picture.pixel(leftPart.begin, y)));
        QVERIFY(!isBlack(picture.pixel(rightPart.end - 1, y)));
      }
  }

  // The lane holds no mark: empty glass, all rows alike, from page row 209 above the scale down
  // to the painted liquid at 414, then the liquid down to the ring at the bulb, row 639. The
  // column laid over the lane, where Qt would put it, changes nothing on the liquid.
  void laneShowsGlassThenLiquid_data() { addThermometersAtRatios(); }
  void laneShowsGlassThenLiquid() {
    QFETCH(DescribedThermometer, t);
    QFETCH(double, ratio);
    const QImage& picture = psychrometerAt(ratio);
    const Span lane =
        devicePixels(t.laneLeft - kPsychrometerX, t.laneRight - kPsychrometerX, ratio);
    const Span glassRows = devicePixels(209 - kPsychrometerY, 413 - kPsychrometerY, ratio);
    const Span liquidRows = devicePixels(414 - kPsychrometerY, 639 - kPsychrometerY, ratio);
    QCOMPARE(glassRows.end, liquidRows.begin);
    auto row = [&](int y) {
      QList<QRgb> pixels;
      for (int x = lane.begin; x < lane.end; ++x) pixels.append(picture.pixel(x, y));
      return pixels;
    };
    // The column's first device pixel lies on the nearest one to its described origin.
    const double origin = (t.laneLeft - kPsychrometerX) * ratio;
    const QImage column =
        pictures::paintColumn(pictures::Raster(ratio, QPointF(origin - std::lround(origin), 0)));
    QVERIFY(std::abs(column.width() - (lane.end - lane.begin)) <= 1);
    auto underColumn = [&](QList<QRgb> pixels) {
      for (int x = 0; x < pixels.size() && x < column.width(); ++x) {
        const QRgb over = column.pixel(x, column.height() / 2);
        if (qAlpha(over) == 255) pixels[x] = over;
      }
      return pixels;
    };
    const QList<QRgb> glass = row(glassRows.begin);
    QVERIFY(!glass.contains(qRgb(0, 0, 0)));
    QVERIFY(underColumn(glass) != glass);
    for (int y = glassRows.begin; y < glassRows.end; ++y)
      QVERIFY2(row(y) == glass, qPrintable(QString("device row %1").arg(y)));
    const QList<QRgb> liquid = row(liquidRows.begin);
    QVERIFY(underColumn(liquid) == liquid);
    for (int y = liquidRows.begin; y < liquidRows.end; ++y)
      QVERIFY2(row(y) == liquid, qPrintable(QString("device row %1").arg(y)));
    QVERIFY(row(liquidRows.end) != liquid);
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

  // A number on every even degree, centred on its mark (page row 578 - 15 t), and none on the
  // odd ones; the numbers' column lies between the long marks, page x 105 to 158.
  void numbersStandOnEvenMarks_data() {
    QTest::addColumn<double>("ratio");
    for (const auto& [name, ratio] : kRatios) QTest::newRow(name) << ratio;
  }
  void numbersStandOnEvenMarks() {
    QFETCH(double, ratio);
    const QImage& picture = psychrometerAt(ratio);
    const Span numbers = devicePixels(105 - kPsychrometerX, 158 - kPsychrometerX, ratio);
    auto inkRows = [&](int fromPageRow, int toPageRow) {
      const Span rows =
          devicePixels(fromPageRow - kPsychrometerY, toPageRow - kPsychrometerY, ratio);
      QList<int> found;
      for (int y = rows.begin; y < rows.end; ++y)
        for (int x = numbers.begin; x < numbers.end; ++x)
          if (qGray(picture.pixel(x, y)) < 128) {
            found.append(y);
            break;
          }
      return found;
    };
    for (int degree = 0; degree <= 24; ++degree) {
      const int mark = 578 - 15 * degree;
      if (degree % 2) {
        QVERIFY2(inkRows(mark - 3, mark + 3).isEmpty(), qPrintable(QString("%1 °C").arg(degree)));
        continue;
      }
      const QList<int> rows = inkRows(mark - 7, mark + 7);
      QVERIFY2(rows.size() >= 8 * ratio, qPrintable(QString("%1 °C").arg(degree)));
      const double middle = (rows.first() + rows.last() + 1) / 2.0;
      const double markMiddle = (mark - kPsychrometerY + 0.5) * ratio;
      QVERIFY2(std::abs(middle - markMiddle) <= windowPixels(1, ratio),
               qPrintable(QString("%1 °C").arg(degree)));
    }
  }

  // What the psychrometer says, in the order it is drawn: the heading over the panel, each
  // thermometer's label over its own tube, the even degrees from 0 up, each on its mark in the
  // column between the scales, and the unit above them.
  void psychrometerTexts() {
    QList<pictures::DrawnText> drawn;
    pictures::paintPsychrometer(1, &drawn);
    QStringList texts;
    for (const pictures::DrawnText& text : drawn) texts.append(text.text);
    QCOMPARE(texts, QStringList({"ГИГРОМЕТР ПСИХРОМЕТРИЧЕСКИЙ", "СУХ.", "УВЛАЖН.", "0", "2", "4",
                                 "6", "8", "10", "12", "14", "16", "18", "20", "22", "24", "°C"}));
    const pictures::DrawnText &heading = drawn[0], &dry = drawn[1], &wet = drawn[2];
    QCOMPARE(dry.centre.x(), (53 + 79 + 1) / 2.0);
    QCOMPARE(wet.centre.x(), (183 + 209 + 1) / 2.0);
    QCOMPARE(dry.centre.y(), wet.centre.y());
    QVERIFY(heading.centre.y() < dry.centre.y());
    QVERIFY(std::abs(heading.centre.x() - (dry.centre.x() + wet.centre.x()) / 2) < 8);
    const pictures::DrawnText& unit = drawn.last();
    for (int degree = 0; degree <= 24; degree += 2) {
      const pictures::DrawnText& number = drawn[3 + degree / 2];
      QCOMPARE(number.centre.y(), 578 - 15 * degree + 0.5);
      QCOMPARE(number.centre.x(), unit.centre.x());
    }
    QVERIFY(unit.centre.x() > 104 && unit.centre.x() < 159);
    QVERIFY(unit.centre.y() < 218 && unit.centre.y() > dry.centre.y());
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
  // middle line (page row 166): no rule or ink where the field lies.
  void fieldsStandInTheirCells_data() {
    QTest::addColumn<QRect>("field");
    QTest::addColumn<int>("cellLeft");  // the lines either side, page x
    QTest::addColumn<int>("cellRight");
    QTest::addColumn<double>("ratio");
    for (const auto& [name, ratio] : kRatios) {
      QTest::addRow("Edit_t1 at %s", name) << QRect(296, 176, 121, 33) << 288 << 424 << ratio;
      QTest::addRow("Edit_t2 at %s", name) << QRect(432, 176, 121, 33) << 424 << 560 << ratio;
      QTest::addRow("Edit_razn at %s", name) << QRect(608, 176, 121, 33) << 560 << 779 << ratio;
      QTest::addRow("Edit_vlaz at %s", name) << QRect(808, 176, 121, 33) << 779 << 968 << ratio;
    }
  }
  void fieldsStandInTheirCells() {
    QFETCH(QRect, field);
    QFETCH(int, cellLeft);
    QFETCH(int, cellRight);
    QFETCH(double, ratio);
    const QImage& header = headerAt(ratio);
    auto x = [&](int pageX) { return devicePixels(pageX - kHeaderX, ratio); };
    auto y = [&](int pageY) { return devicePixels(pageY - kHeaderY, ratio); };
    // Between the rules: right of the left line, above the bottom line, and so on.
    const QRect cell(QPoint(x(cellLeft).end, y(166).end),
                     QPoint(x(cellRight).begin - 1, y(222).begin - 1));
    const Span fieldColumns =
        devicePixels(field.left() - kHeaderX, field.right() - kHeaderX, ratio);
    const Span fieldRows = devicePixels(field.top() - kHeaderY, field.bottom() - kHeaderY, ratio);
    const QRect shown(QPoint(fieldColumns.begin, fieldRows.begin),
                      QPoint(fieldColumns.end - 1, fieldRows.end - 1));
    QVERIFY(cell.contains(shown));
    QVERIFY(std::abs(fieldRows.begin - y(166).end - 9 * ratio) <= 1);
    QVERIFY(ink(header, cell).isEmpty());
  }

  // The titles line by line, each over the field the pupil types that value into; the index digits
  // are drawn small and lowered, and read as ₁ and ₂. resultsHeaderTitle() hands the same lines
  // to the window's accessible description.
  void headerTexts() {
    const QList<QStringList> titles = {
        {"Показания", "сухого", "термометра", "t₁,°C"},
        {"Показания", "влажного", "термометра", "t₂, °C"},
        {"Разность показаний", "сухого и влажного", "термометров", "t₁ – t₂, °C"},
        {"Относительная", "влажность,", "%"},
    };
    QList<pictures::DrawnText> drawn;
    pictures::paintResultsHeader(1, &drawn);
    QCOMPARE(drawn.size(), 15);
    qsizetype next = 0;
    for (int column = 0; column < titles.size(); ++column) {
      QCOMPARE(pictures::resultsHeaderTitle(column), titles[column]);
      double above = 56;
      for (const QString& line : titles[column]) {
        const pictures::DrawnText& text = drawn[next++];
        QCOMPARE(text.text, line);
        QVERIFY2(text.centre.x() > results_header::kVerticalLines[column] &&
                     text.centre.x() < results_header::kVerticalLines[column + 1],
                 qPrintable(line));
        QVERIFY2(text.centre.y() > above && text.centre.y() < 166, qPrintable(line));
        above = text.centre.y();
      }
    }
  }

  // Each title is centred in its cell and set line by line.
  void headerTitlesAreCentred_data() {
    QTest::addColumn<int>("cellLeft");  // the lines either side, page x
    QTest::addColumn<int>("cellRight");
    QTest::addColumn<int>("lines");
    QTest::addColumn<double>("ratio");
    for (const auto& [name, ratio] : kRatios) {
      QTest::addRow("dry reading at %s", name) << 288 << 424 << 4 << ratio;
      QTest::addRow("wet reading at %s", name) << 424 << 560 << 4 << ratio;
      QTest::addRow("difference at %s", name) << 560 << 779 << 4 << ratio;
      QTest::addRow("humidity at %s", name) << 779 << 968 << 3 << ratio;
    }
  }
  void headerTitlesAreCentred() {
    QFETCH(int, cellLeft);
    QFETCH(int, cellRight);
    QFETCH(int, lines);
    QFETCH(double, ratio);
    const QImage& header = headerAt(ratio);
    auto x = [&](int pageX) { return devicePixels(pageX - kHeaderX, ratio); };
    auto y = [&](int pageY) { return devicePixels(pageY - kHeaderY, ratio); };
    const QRect cell(QPoint(x(cellLeft).end, y(56).end),
                     QPoint(x(cellRight).begin - 1, y(166).begin - 1));
    const QRect text = ink(header, cell);
    QVERIFY(!text.isEmpty());
    const int margin = qRound(3 * ratio);
    QVERIFY(cell.adjusted(margin, margin, -margin, -margin).contains(text));
    // Centres of a rectangle of device pixels [left, right + 1).
    auto middle = [](int first, int last) { return (first + last + 1) / 2.0; };
    QVERIFY(std::abs(middle(text.left(), text.right()) - middle(cell.left(), cell.right())) <=
            windowPixels(2, ratio));
    QVERIFY(std::abs(middle(text.top(), text.bottom()) - middle(cell.top(), cell.bottom())) <=
            windowPixels(4, ratio));
    int runs = 0;
    bool previous = false;
    for (int row = cell.top(); row <= cell.bottom(); ++row) {
      const bool inked = !ink(header, QRect(cell.left(), row, cell.width(), 1)).isEmpty();
      if (inked && !previous) ++runs;
      previous = inked;
    }
    QCOMPARE(runs, lines);
  }

  // ---- Psychrometric table --------------------------------------------------------------------

  // Every cell as the pupil reads it, "0,5" to "5,5"; the whole degrees are the program's own
  // table and the "0,5" column holds only its first two readings. At every ratio each cell's
  // pixels are exactly those of its value set by the test in the table's font, centred in the
  // cell, on white: a wrong, missing or extra value shows as different pixels.
  void tableCells_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<double>("ratio");
    const QList<QStringList> table = {
        {"94", "89", "83", "78", "73", "68", "63", "57", "53", "48", "43"},
        {"95", "89", "84", "79", "74", "69", "64", "59", "54", "49", "45"},
        {"", "90", "84", "79", "75", "70", "65", "60", "56", "51", "46"},
        {"", "90", "85", "80", "75", "70", "66", "61", "57", "52", "48"},
        {"", "90", "85", "81", "76", "71", "67", "63", "58", "54", "50"},
        {"", "90", "86", "81", "77", "72", "68", "64", "59", "55", "51"},
        {"", "91", "86", "82", "77", "73", "69", "64", "60", "56", "52"},
        {"", "91", "87", "82", "78", "74", "70", "65", "62", "58", "54"},
        {"", "91", "87", "83", "78", "74", "70", "66", "63", "59", "55"},
    };
    for (const auto& [name, ratio] : kRatios)
      for (int row = 0; row < table.size(); ++row)
        QTest::addRow("%d at %s", 16 + row, name) << row << table[row] << ratio;
  }
  void tableCells() {
    QFETCH(int, row);
    QFETCH(QStringList, cells);
    QFETCH(double, ratio);
    using namespace humidity_table;
    if (ratio == 1) {
      QCOMPARE(tableText(readingCell(row)), QString::number(16 + row));
      for (int column = 0; column < kDifferenceColumns; ++column)
        QCOMPARE(tableText(dataCell(row, column)), cells[column]);
    }
    const QImage& table = tableAt(ratio);
    QImage expected(table.size(), table.format());
    expected.fill(Qt::white);
    QPainter painter(&expected);
    painter.scale(ratio, ratio);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::black);
    painter.setFont(pictures::pictureFont(24, true));
    pictures::drawTextCentredAt(painter, QRectF(readingCell(row)).center(),
                                QString::number(16 + row));
    painter.setFont(pictures::pictureFont(24));
    for (int column = 0; column < kDifferenceColumns; ++column)
      pictures::drawTextCentredAt(painter, QRectF(dataCell(row, column)).center(), cells[column]);
    painter.end();
    // Inside the rules around the cell.
    const int rule = std::max(1, qRound(2 * ratio));
    auto inside = [&](QRect cell) {
      return QRect(QPoint(qRound(cell.left() * ratio), qRound(cell.top() * ratio)),
                   QPoint(qRound((cell.right() + 1) * ratio) - 1,
                          qRound((cell.bottom() + 1) * ratio) - 1))
          .adjusted(rule, rule, -rule, -rule);
    };
    auto same = [&](QRect box) {
      for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
          if (table.pixel(x, y) != expected.pixel(x, y)) return false;
      return true;
    };
    QVERIFY2(same(inside(readingCell(row))), "reading");
    for (int column = 0; column < kDifferenceColumns; ++column) {
      QVERIFY2(same(inside(dataCell(row, column))),
               qPrintable(QString("column %1: %2").arg(column).arg(cells[column])));
      if (cells[column].isEmpty()) QVERIFY(ink(table, inside(dataCell(row, column))).isEmpty());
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

  // Drawn a fraction of a pixel in, as on a shrunk window, the header ends that much further on,
  // and its outer rules stay in the picture. A 1024 x 768 screen with no window frame shrinks the
  // window to 1024/1184 and puts the header 0.35 of a pixel below a whole pixel.
  void headerEdgesStayInThePicture_data() {
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QPointF>("phase");
    QTest::addColumn<QSize>("size");
    QTest::newRow("described") << 1.0 << QPointF() << QSize(681, 167);
    QTest::newRow("1024x768 with no frame") << 1024.0 / 1184 << QPointF(0, 0.35) << QSize(589, 145);
    QTest::newRow("shrunk to 0.899, shifted both ways")
        << 0.899 << QPointF(0.45, 0.45) << QSize(613, 151);
  }
  void headerEdgesStayInThePicture() {
    QFETCH(double, ratio);
    QFETCH(QPointF, phase);
    QFETCH(QSize, size);
    const QImage header = pictures::paintResultsHeader(pictures::Raster(ratio, phase));
    QCOMPARE(header.size(), size);
    const int right = header.width() - 1, bottom = header.height() - 1;
    for (int x = 0; x <= right; ++x) {
      QVERIFY2(isBlack(header.pixel(x, 0)), qPrintable(QString("top rule at %1").arg(x)));
      QVERIFY2(isBlack(header.pixel(x, bottom)), qPrintable(QString("bottom rule at %1").arg(x)));
    }
    for (int y = 0; y <= bottom; ++y) {
      QVERIFY2(isBlack(header.pixel(0, y)), qPrintable(QString("left rule at %1").arg(y)));
      QVERIFY2(isBlack(header.pixel(right, y)), qPrintable(QString("right rule at %1").arg(y)));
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
