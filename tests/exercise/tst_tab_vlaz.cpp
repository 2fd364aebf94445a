// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>

#include <cmath>
#include <limits>

#include "tab_vlaz.h"

using namespace exercise;

class TestTabVlaz : public QObject {
  Q_OBJECT

 private slots:
  // A mistyped cell stands out against the formula the printed table was made from.
  void everyCellFollowsTheFormula() {
    for (int row = 0; row < kTableRows; ++row) {
      for (int column = 0; column < kTableColumns; ++column) {
        const int dry = kTableFirstDegree + row;
        const int difference = kTableFirstDifference + column;
        const int formula = psychrometricHumidity(dry, difference);
        QVERIFY2(std::abs(Tab_vlaz[row][column] - formula) <= 1,
                 qPrintable(QStringLiteral("%1 degrees, difference %2: table %3, formula %4")
                                .arg(dry)
                                .arg(difference)
                                .arg(Tab_vlaz[row][column])
                                .arg(formula)));
      }
    }
  }

  void halfDegreeCells_data() {
    QTest::addColumn<double>("dry");
    QTest::addColumn<int>("humidity");
    QTest::newRow("16") << 16.0 << 94;
    QTest::newRow("17") << 17.0 << 95;
  }
  void halfDegreeCells() {
    QFETCH(double, dry);
    QFETCH(int, humidity);
    QCOMPARE(psychrometricHumidity(dry, 0.5), humidity);
  }

  void lookup_data() {
    QTest::addColumn<double>("t1");
    QTest::addColumn<double>("t2");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("vlaz");
    constexpr int kUntouched = -7;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("first row, first column") << 16.0 << 15.0 << true << 89;
    QTest::newRow("last row, last column") << 24.0 << 19.0 << true << 59;
    QTest::newRow("middle") << 20.0 << 16.0 << true << 63;
    QTest::newRow("22/19") << 22.0 << 19.0 << true << 73;
    QTest::newRow("equal values: 18/16") << 18.0 << 16.0 << true << 79;
    QTest::newRow("equal values: 17/15") << 17.0 << 15.0 << true << 79;
    QTest::newRow("fractions truncated") << 16.7 << 14.9 << true << 89;
    QTest::newRow("below the first row") << 15.0 << 14.0 << false << kUntouched;
    QTest::newRow("above the last row") << 25.0 << 24.0 << false << kUntouched;
    QTest::newRow("negative reading") << -16.0 << -17.0 << false << kUntouched;
    QTest::newRow("no difference") << 20.0 << 20.0 << false << kUntouched;
    QTest::newRow("difference of six") << 20.0 << 14.0 << false << kUntouched;
    QTest::newRow("wet above dry") << 20.0 << 22.0 << false << kUntouched;
    QTest::newRow("not a number") << nan << 20.0 << false << kUntouched;
    QTest::newRow("huge difference") << 20.0 << -1e300 << false << kUntouched;
  }
  void lookup() {
    QFETCH(double, t1);
    QFETCH(double, t2);
    QFETCH(bool, found);
    QFETCH(int, vlaz);
    std::int32_t result = -7;
    QCOMPARE(lookupVlaz(t1, t2, result), found);
    QCOMPARE(result, vlaz);
  }
};

QTEST_APPLESS_MAIN(TestTabVlaz)
#include "tst_tab_vlaz.moc"
