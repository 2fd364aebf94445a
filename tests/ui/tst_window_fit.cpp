// SPDX-License-Identifier: GPL-3.0-or-later
// How the window meets screens of every size and density: the mode it asks for, the ratio it is
// drawn at and where it stands.
#include <QScreen>
#include "window_fit.h"
#include "window_fixture.h"

Q_DECLARE_METATYPE(ScreenSize)

class WindowFitTest : public QObject {
  Q_OBJECT

 private slots:
  void fitsOrShrinks_data() {
    QTest::addColumn<QSize>("desktop");
    QTest::addColumn<QRect>("available");  // empty: the whole desktop
    QTest::addColumn<double>("ratio");
    QTest::addColumn<double>("fittedRatio");
    QTest::addColumn<QPoint>("position");

    const QRect whole;
    QTest::newRow("1600x900") << QSize(1600, 900) << whole << 1.0 << 1.0 << QPoint(200, 25);
    QTest::newRow("1920x1080") << QSize(1920, 1080) << whole << 1.0 << 1.0 << QPoint(360, 115);
    QTest::newRow("3200x1800 at 2") << QSize(3200, 1800) << whole << 2.0 << 2.0 << QPoint(200, 25);
    QTest::newRow("3840x2160 at 2") << QSize(3840, 2160) << whole << 2.0 << 2.0 << QPoint(360, 115);
    QTest::newRow("2400x1350 at 1.5")
        << QSize(2400, 1350) << whole << 1.5 << 1.5 << QPoint(200, 25);
    // A panel that leaves room for the frame does not move it off the desktop's centre.
    QTest::newRow("1600x900, panel of 30")
        << QSize(1600, 900) << QRect(0, 0, 1600, 870) << 1.0 << 1.0 << QPoint(200, 25);
    QTest::newRow("1366x768") << QSize(1366, 768) << whole << 1.0 << 0.899 << QPoint(142, 0);
    QTest::newRow("1024x768") << QSize(1024, 768) << whole << 1.0 << 0.851 << QPoint(0, 19);
    QTest::newRow("Weston's 1024x640")
        << QSize(1024, 640) << whole << 1.0 << 0.741 << QPoint(65, 0);
    QTest::newRow("1600x900 at 2") << QSize(1600, 900) << whole << 2.0 << 1.014 << QPoint(91, 0);
    QTest::newRow("1920x1080 at 1.5")
        << QSize(1920, 1080) << whole << 1.5 << 1.259 << QPoint(135, 0);
    QTest::newRow("1366x768, panel of 32 below")
        << QSize(1366, 768) << QRect(0, 0, 1366, 736) << 1.0 << 0.859 << QPoint(166, 0);
    QTest::newRow("1366x768, panel of 28 above")
        << QSize(1366, 768) << QRect(0, 28, 1366, 740) << 1.0 << 0.864 << QPoint(163, 28);
  }
  void fitsOrShrinks() {
    QFETCH(QSize, desktop);
    QFETCH(QRect, available);
    QFETCH(double, ratio);
    QFETCH(double, fittedRatio);
    QFETCH(QPoint, position);
    const WindowFit fit = fitWindow(desktop, available, ratio, QSize(1184, 812), QSize(1200, 850));
    QCOMPARE(fit.scale.ratio(), fittedRatio);
    QCOMPARE(fit.position, position);
    // The frame lies on the desktop, and on its free part where it had to shrink for it.
    const QRect free =
        available.isEmpty() || fittedRatio == ratio ? QRect(QPoint(), desktop) : available;
    QCOMPARE(fit.scale.shrink() * ratio, fittedRatio);
    QVERIFY((fit.position.x() + 16) * ratio + 1184 * fit.scale.ratio() <= free.right() + 1);
    QVERIFY((fit.position.y() + 38) * ratio + 812 * fit.scale.ratio() <= free.bottom() + 1);
  }

  // The window asks for 1600 x 900 of its own pixels, whatever the screen's density.
  void switchAsksForLabSizeAtScreenRatio_data() {
    QTest::addColumn<double>("ratio");
    QTest::addColumn<ScreenSize>("start");
    QTest::addColumn<ScreenSize>("offered");
    QTest::addColumn<ScreenSize>("request");
    QTest::addColumn<double>("plannedRatio");
    QTest::addColumn<QPoint>("position");

    QTest::newRow("1") << 1.0 << ScreenSize{1920, 1080} << ScreenSize{1600, 900}
                       << ScreenSize{1600, 900} << 1.0 << QPoint(200, 25);
    QTest::newRow("2") << 2.0 << ScreenSize{3840, 2160} << ScreenSize{3200, 1800}
                       << ScreenSize{3200, 1800} << 2.0 << QPoint(200, 25);
    QTest::newRow("2, no 3200x1800") << 2.0 << ScreenSize{3840, 2160} << ScreenSize{1600, 900}
                                     << ScreenSize{3200, 1800} << 2.0 << QPoint(360, 115);
    QTest::newRow("1.5, no 2400x1350") << 1.5 << ScreenSize{1920, 1080} << ScreenSize{1600, 900}
                                       << ScreenSize{2400, 1350} << 1.259 << QPoint(135, 0);
  }
  void switchAsksForLabSizeAtScreenRatio() {
    QFETCH(double, ratio);
    QFETCH(ScreenSize, start);
    QFETCH(ScreenSize, offered);
    QFETCH(ScreenSize, request);
    QFETCH(double, plannedRatio);
    QFETCH(QPoint, position);
    // The test runs once at each ratio (QT_SCALE_FACTOR); the other ratios' rows wait their turn.
    if (QGuiApplication::primaryScreen()->devicePixelRatio() != ratio) QSKIP("another ratio");
    WindowFixture f(start, {start, offered});
    QCOMPARE(f.screen.requests, std::vector<ScreenSize>({request}));
    QCOMPARE(f.window->scale().ratio(), plannedRatio);
    QCOMPARE(f.window->plannedPosition(), position);
    f.window.reset();
    QCOMPARE(f.screen.requests.back(), start);
  }
};

QTEST_MAIN(WindowFitTest)
#include "tst_window_fit.moc"
