// SPDX-License-Identifier: GPL-3.0-or-later
// How the window meets screens of every size and density: the mode it asks for, the ratio it is
// drawn at and where it stands.
#include <QMargins>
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
    QTest::addColumn<QMargins>("frame");  // in device pixels
    QTest::addColumn<QPoint>("position");

    const QRect whole;
    const QMargins described(-1, -1, -1, -1);  // the described one, 16 x 38 at the ratio
    QTest::newRow("1600x900") << QSize(1600, 900) << whole << 1.0 << 1.0 << described
                              << QPoint(200, 25);
    QTest::newRow("1920x1080") << QSize(1920, 1080) << whole << 1.0 << 1.0 << described
                               << QPoint(360, 115);
    QTest::newRow("3200x1800 at 2")
        << QSize(3200, 1800) << whole << 2.0 << 2.0 << described << QPoint(200, 25);
    QTest::newRow("3840x2160 at 2")
        << QSize(3840, 2160) << whole << 2.0 << 2.0 << described << QPoint(360, 115);
    QTest::newRow("2400x1350 at 1.5")
        << QSize(2400, 1350) << whole << 1.5 << 1.5 << described << QPoint(200, 25);
    // A panel that leaves room for the frame does not move it off the desktop's centre.
    QTest::newRow("1600x900, panel of 30")
        << QSize(1600, 900) << QRect(0, 0, 1600, 870) << 1.0 << 1.0 << described << QPoint(200, 25);
    QTest::newRow("1366x768") << QSize(1366, 768) << whole << 1.0 << 0.899 << described
                              << QPoint(143, 0);
    QTest::newRow("1024x768") << QSize(1024, 768) << whole << 1.0 << 0.851 << described
                              << QPoint(0, 19);
    QTest::newRow("Weston's 1024x640")
        << QSize(1024, 640) << whole << 1.0 << 0.741 << described << QPoint(65, 0);
    QTest::newRow("1600x900 at 2")
        << QSize(1600, 900) << whole << 2.0 << 1.014 << described << QPoint(92, 0);
    QTest::newRow("1920x1080 at 1.5")
        << QSize(1920, 1080) << whole << 1.5 << 1.259 << described << QPoint(135, 0);
    QTest::newRow("1366x768, panel of 32 below") << QSize(1366, 768) << QRect(0, 0, 1366, 736)
                                                 << 1.0 << 0.859 << described << QPoint(166, 0);
    QTest::newRow("1366x768, panel of 28 above") << QSize(1366, 768) << QRect(0, 28, 1366, 740)
                                                 << 1.0 << 0.864 << described << QPoint(163, 28);
    // The frame the window manager really puts round the window: none without one.
    QTest::newRow("1366x768, no frame")
        << QSize(1366, 768) << whole << 1.0 << 0.945 << QMargins(0, 0, 0, 0) << QPoint(123, 0);
    QTest::newRow("1366x768 under openbox")
        << QSize(1366, 768) << whole << 1.0 << 0.919 << QMargins(1, 20, 1, 1) << QPoint(138, 0);
    QTest::newRow("1024x768 under xfwm4")
        << QSize(1024, 768) << whole << 1.0 << 0.856 << QMargins(5, 29, 5, 5) << QPoint(0, 19);
    // A frame that fits leaves the described place as it is.
    QTest::newRow("1600x900 under openbox")
        << QSize(1600, 900) << whole << 1.0 << 1.0 << QMargins(1, 20, 1, 1) << QPoint(200, 25);
  }
  void fitsOrShrinks() {
    QFETCH(QSize, desktop);
    QFETCH(QRect, available);
    QFETCH(double, ratio);
    QFETCH(double, fittedRatio);
    QFETCH(QMargins, frame);
    QFETCH(QPoint, position);
    if (frame == QMargins(-1, -1, -1, -1)) frame = QMargins(8, 30, 8, 8) * ratio;
    const WindowFit fit =
        fitWindow(desktop, available, ratio, QSize(1184, 812), QSize(1200, 850), frame);
    QCOMPARE(fit.scale.ratio(), fittedRatio);
    QCOMPARE(fit.position, position);
    // The frame lies on the desktop, and on its free part where it had to shrink for it.
    const QRect free =
        available.isEmpty() || fittedRatio == ratio ? QRect(QPoint(), desktop) : available;
    QCOMPARE(fit.scale.shrink() * ratio, fittedRatio);
    QVERIFY(fit.position.x() * ratio + frame.left() + frame.right() + 1184 * fit.scale.ratio() <=
            free.right() + 1);
    QVERIFY(fit.position.y() * ratio + frame.top() + frame.bottom() + 812 * fit.scale.ratio() <=
            free.bottom() + 1);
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

  // Told the frame before it is shown, the window fits itself to it; once shown, to the frame Qt
  // reports (the offscreen platform's is 2 pixels all round).
  void fitsTheFrameItGets() {
    if (QGuiApplication::primaryScreen()->devicePixelRatio() != 1) QSKIP("at ratio 1");
    WindowFixture f({1366, 768}, {{1366, 768}});
    QCOMPARE(f.window->scale().ratio(), 0.899);  // the described frame, 16 x 38
    f.window->useFrame(QMargins(1, 20, 1, 1));
    QCOMPARE(f.window->scale().ratio(), 0.919);
    QCOMPARE(f.window->plannedPosition(), QPoint(138, 0));
    QCOMPARE(f.window->size(), QSize(1088, 746));
    QCOMPARE(f.ui().Btn_close->geometry(), QRect(930, 704, 147, 26));
    f.window->useFrame(QMargins());
    QCOMPARE(f.window->scale().ratio(), 0.945);
    QCOMPARE(f.window->plannedPosition(), QPoint(123, 0));
    f.showAndActivate();
    QCoreApplication::processEvents();
    QCOMPARE(f.window->scale().ratio(), 0.940);
    QCOMPARE(f.window->pos(), QPoint(124, 0));
  }

  // The window has no minimise box; minimised all the same, it comes straight back.
  void minimisedWindowComesBack() {
    WindowFixture f;
    f.showAndActivate();
    f.window->showMinimized();
    QTRY_VERIFY(!f.window->isMinimized());
    QVERIFY(f.window->isVisible());
  }
};

QTEST_MAIN(WindowFitTest)
#include "tst_window_fit.moc"
