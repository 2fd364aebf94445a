// SPDX-License-Identifier: GPL-3.0-or-later
// Where a control must stand to show all of its described rectangle, on screens of every ratio
// and in windows shrunk to fit.
#include <QTest>

#include "window_scale.h"

class TestWindowScale : public QObject {
  Q_OBJECT

 private slots:
  void coveringHoldsEveryDevicePixel_data() {
    QTest::addColumn<double>("screenRatio");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QRect>("described");
    QTest::addColumn<QRect>("covering");
    // Unshrunk on a ratio of at least one, each window pixel starts a device pixel of its own.
    QTest::newRow("ratio 1") << 1.0 << 1.0 << QRect(10, 20, 7, 5) << QRect(10, 20, 7, 5);
    QTest::newRow("ratio 1.25") << 1.25 << 1.25 << QRect(3, 7, 5, 9) << QRect(3, 7, 5, 9);
    QTest::newRow("ratio 1.5") << 1.5 << 1.5 << QRect(3, 7, 5, 9) << QRect(3, 7, 5, 9);
    QTest::newRow("ratio 2") << 2.0 << 2.0 << QRect(3, 7, 5, 9) << QRect(3, 7, 5, 9);
    // Shrunk, the described edges fall inside window pixels, which are then taken whole.
    QTest::newRow("ratio 1 shrunk to 0.75")
        << 1.0 << 0.75 << QRect(10, 20, 7, 5) << QRect(8, 15, 5, 4);
    QTest::newRow("ratio 2 shrunk to 1.5")
        << 2.0 << 1.5 << QRect(10, 20, 7, 5) << QRect(7, 15, 6, 4);
    // Below one, two window pixels may start on one device pixel: the later of them is taken.
    QTest::newRow("ratio 0.5") << 0.5 << 0.5 << QRect(3, 7, 5, 9) << QRect(4, 8, 3, 7);
  }
  void coveringHoldsEveryDevicePixel() {
    QFETCH(double, screenRatio);
    QFETCH(double, ratio);
    QFETCH(QRect, described);
    QFETCH(QRect, covering);
    QCOMPARE(WindowScale(screenRatio, ratio).covering(described), covering);
  }
};

QTEST_APPLESS_MAIN(TestWindowScale)
#include "tst_window_scale.moc"
