// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>

#include <cmath>
#include <limits>

#include "tab_vlaz.h"

using namespace exercise;

// The table is checked in three independent ways: against the formula within a tolerance, against
// literal values exactly, and through lookupVlaz with good and bad readings. A change to one cell
// therefore has to agree with both the formula and the literal list.
class TestTabVlaz : public QObject {
  Q_OBJECT

 private slots:
  // A mistyped cell stands out against the formula the printed table was made from.
  void everyCellFollowsTheFormula() {
    for (int row = 0; row < kTableRows; ++row) {
      for (int column = 0; column < kTableColumns; ++column) {
        // Indices are turned back into readings here, so the loops follow the table's declared
        // size and origin instead of repeating them.
        const int dry = kTableFirstDegree + row;
        const int difference = kTableFirstDifference + column;
        const int formula = psychrometricHumidity(dry, difference);
        // One unit of slack allows for rounding in the printed values; a cell that is two or more
        // away fails and is named in the message.
        QVERIFY2(std::abs(Tab_vlaz[row][column] - formula) <= 1,
                 qPrintable(QStringLiteral("%1 degrees, difference %2: table %3, formula %4")
                                .arg(dry)
                                .arg(difference)
                                .arg(Tab_vlaz[row][column])
                                .arg(formula)));
      }
    }
  }

  // The table a pupil is checked against, cell by cell: dry reading, difference, humidity.
  void everyCell_data() {
    QTest::addColumn<int>("dry");
    QTest::addColumn<int>("difference");
    QTest::addColumn<int>("humidity");
    // Each row is labelled dry/difference, and the values follow in the order of the columns
    // above: 16 degrees, difference 1, humidity 89.
    QTest::newRow("16/1") << 16 << 1 << 89;
    QTest::newRow("16/2") << 16 << 2 << 78;
    QTest::newRow("16/3") << 16 << 3 << 68;
    QTest::newRow("16/4") << 16 << 4 << 57;
    QTest::newRow("16/5") << 16 << 5 << 48;
    QTest::newRow("17/1") << 17 << 1 << 89;
    QTest::newRow("17/2") << 17 << 2 << 79;
    QTest::newRow("17/3") << 17 << 3 << 69;
    QTest::newRow("17/4") << 17 << 4 << 59;
    QTest::newRow("17/5") << 17 << 5 << 49;
    QTest::newRow("18/1") << 18 << 1 << 90;
    QTest::newRow("18/2") << 18 << 2 << 79;
    QTest::newRow("18/3") << 18 << 3 << 70;
    QTest::newRow("18/4") << 18 << 4 << 60;
    QTest::newRow("18/5") << 18 << 5 << 51;
    QTest::newRow("19/1") << 19 << 1 << 90;
    QTest::newRow("19/2") << 19 << 2 << 80;
    QTest::newRow("19/3") << 19 << 3 << 70;
    QTest::newRow("19/4") << 19 << 4 << 61;
    QTest::newRow("19/5") << 19 << 5 << 52;
    QTest::newRow("20/1") << 20 << 1 << 90;
    QTest::newRow("20/2") << 20 << 2 << 81;
    QTest::newRow("20/3") << 20 << 3 << 71;
    QTest::newRow("20/4") << 20 << 4 << 63;
    QTest::newRow("20/5") << 20 << 5 << 54;
    QTest::newRow("21/1") << 21 << 1 << 90;
    QTest::newRow("21/2") << 21 << 2 << 81;
    QTest::newRow("21/3") << 21 << 3 << 72;
    QTest::newRow("21/4") << 21 << 4 << 64;
    QTest::newRow("21/5") << 21 << 5 << 55;
    QTest::newRow("22/1") << 22 << 1 << 91;
    QTest::newRow("22/2") << 22 << 2 << 82;
    QTest::newRow("22/3") << 22 << 3 << 73;
    QTest::newRow("22/4") << 22 << 4 << 64;
    QTest::newRow("22/5") << 22 << 5 << 56;
    QTest::newRow("23/1") << 23 << 1 << 91;
    QTest::newRow("23/2") << 23 << 2 << 82;
    QTest::newRow("23/3") << 23 << 3 << 74;
    QTest::newRow("23/4") << 23 << 4 << 65;
    QTest::newRow("23/5") << 23 << 5 << 58;
    QTest::newRow("24/1") << 24 << 1 << 91;
    QTest::newRow("24/2") << 24 << 2 << 83;
    QTest::newRow("24/3") << 24 << 3 << 74;
    QTest::newRow("24/4") << 24 << 4 << 66;
    QTest::newRow("24/5") << 24 << 5 << 59;
  }
  void everyCell() {
    QFETCH(int, dry);
    QFETCH(int, difference);
    QFETCH(int, humidity);
    // The literal 16 and 1 pin the table's origin apart from its constants. For 24/5 this reads
    // row 8, column 4, which must hold 59.
    QCOMPARE(Tab_vlaz[dry - 16][difference - 1], humidity);
    // No expected humidity is negative, so a lookup that reported success without writing a result
    // would be caught by the last comparison.
    std::int32_t vlaz = -7;
    // The second argument is the wet reading, not the difference: 20/4 is passed as 20 and 16 and
    // must give 63.
    QVERIFY(lookupVlaz(dry, dry - difference, vlaz));
    QCOMPARE(vlaz, humidity);
  }

  void lookup_data() {
    QTest::addColumn<double>("t1");
    QTest::addColumn<double>("t2");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("vlaz");
    // Must equal the starting value of result in lookup(), because the refused rows expect that
    // value to come back unchanged.
    constexpr int kUntouched = -7;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("first row, first column") << 16.0 << 15.0 << true << 89;
    QTest::newRow("last row, last column") << 24.0 << 19.0 << true << 59;
    QTest::newRow("middle") << 20.0 << 16.0 << true << 63;
    QTest::newRow("22/19") << 22.0 << 19.0 << true << 73;
    // This row and the next share the humidity 79 but sit in different table rows, 18 and 17, both
    // at difference 2.
    QTest::newRow("equal values: 18/16") << 18.0 << 16.0 << true << 79;
    QTest::newRow("equal values: 17/15") << 17.0 << 15.0 << true << 79;
    // The difference is taken before truncation: 16.7 - 14.9 is about 1.8, which becomes 1 and
    // gives 89. Truncating the readings first would give 16 - 14 = 2 and the wrong cell, 78.
    QTest::newRow("fractions truncated") << 16.7 << 14.9 << true << 89;
    // In this row and the next two the difference is a valid 1, so only the dry reading can be the
    // cause of the refusal.
    QTest::newRow("below the first row") << 15.0 << 14.0 << false << kUntouched;
    QTest::newRow("above the last row") << 25.0 << 24.0 << false << kUntouched;
    QTest::newRow("negative reading") << -16.0 << -17.0 << false << kUntouched;
    // Differences start at 1, so 0 would point to the column before the first; 6 and -2 below also
    // fall outside the columns.
    QTest::newRow("no difference") << 20.0 << 20.0 << false << kUntouched;
    QTest::newRow("difference of six") << 20.0 << 14.0 << false << kUntouched;
    QTest::newRow("wet above dry") << 20.0 << 22.0 << false << kUntouched;
    // Converting NaN to an integer is undefined in C++, as is converting a value near 1e300 in the
    // next row, so such input has to be refused before any cast.
    QTest::newRow("not a number") << nan << 20.0 << false << kUntouched;
    QTest::newRow("huge difference") << 20.0 << -1e300 << false << kUntouched;
  }
  void lookup() {
    QFETCH(double, t1);
    QFETCH(double, t2);
    QFETCH(bool, found);
    QFETCH(int, vlaz);
    // Starts at the marker value so that the final comparison also proves a refused lookup leaves
    // its output alone.
    std::int32_t result = -7;
    QCOMPARE(lookupVlaz(t1, t2, result), found);
    QCOMPARE(result, vlaz);
  }
};

QTEST_APPLESS_MAIN(TestTabVlaz)
#include "tst_tab_vlaz.moc"
