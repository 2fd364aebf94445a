// SPDX-License-Identifier: GPL-3.0-or-later
// The XRandR adapter against a real X server. It changes the screen mode, so it runs only on
// the throwaway server that with_dummy_xorg.sh starts and names in DUMMY_XORG_DISPLAY.
#include <QtTest>

#include <cmath>

#include "observed_screen.h"
#include "xrandr_screen_mode.h"

namespace {

QSize toQSize(std::optional<ScreenSize> size) {
  return size ? QSize(size->width, size->height) : QSize();
}

int countedErrors = 0;
int countError(Display*, XErrorEvent*) { return ++countedErrors, 0; }

}  // namespace

class TestXRandrScreenMode : public QObject {
  Q_OBJECT

  QByteArray display_;
  QString output_;
  double mmPerPixelX_ = 0;
  double mmPerPixelY_ = 0;

  void setStart(QSize size) {
    XRandrScreenMode(display_.constData()).SetResolution(size.width(), size.height());
    QCOMPARE(observeScreen(display_).primary, size);
  }

 private slots:
  void initTestCase() {
    display_ = qgetenv("DUMMY_XORG_DISPLAY");
    if (display_.isEmpty()) QSKIP("needs the dummy server of with_dummy_xorg.sh");
    const ObservedScreen start = observeScreen(display_);
    QVERIFY(!start.primary.isEmpty());
    output_ = start.output;
    mmPerPixelX_ = double(start.screenMm.width()) / start.screen.width();
    mmPerPixelY_ = double(start.screenMm.height()) / start.screen.height();
  }

  void switchesToOfferedSizesOnly_data() {
    QTest::addColumn<QSize>("start");
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QSize>("expected");

    QTest::newRow("smaller both ways") << QSize(1920, 1080) << QSize(1600, 900) << QSize(1600, 900);
    QTest::newRow("larger both ways") << QSize(1600, 900) << QSize(1920, 1080) << QSize(1920, 1080);
    QTest::newRow("wider but lower") << QSize(1280, 1024) << QSize(1600, 900) << QSize(1600, 900);
    QTest::newRow("narrower but taller")
        << QSize(1600, 900) << QSize(1280, 1024) << QSize(1280, 1024);
    QTest::newRow("the mode in force") << QSize(1600, 900) << QSize(1600, 900) << QSize(1600, 900);
    QTest::newRow("size not offered") << QSize(1920, 1080) << QSize(1234, 567) << QSize(1920, 1080);
    QTest::newRow("larger than any mode")
        << QSize(1600, 900) << QSize(4096, 2160) << QSize(1600, 900);
  }
  void switchesToOfferedSizesOnly() {
    QFETCH(QSize, start);
    QFETCH(QSize, wanted);
    QFETCH(QSize, expected);
    setStart(start);

    XRandrScreenMode mode(display_.constData());
    QVERIFY(mode.canSwitch());
    QCOMPARE(toQSize(mode.SetResolution(wanted.width(), wanted.height())), expected);
    QCOMPARE(toQSize(mode.currentSize()), expected);

    const ObservedScreen seen = observeScreen(display_);
    QCOMPARE(seen.primary, expected);
    QCOMPARE(seen.screen, expected);
    // The physical size follows the pixels, so the screen keeps its density.
    QVERIFY2(
        std::abs(seen.screenMm.width() - expected.width() * mmPerPixelX_) <= 1 &&
            std::abs(seen.screenMm.height() - expected.height() * mmPerPixelY_) <= 1,
        qPrintable(
            QStringLiteral("%1 x %2 mm").arg(seen.screenMm.width()).arg(seen.screenMm.height())));
  }

  // Asked for the size it started at, the adapter gives back everything of the configuration
  // before its first switch, not just some mode of that size.
  void restoresTheSavedConfigurationExactly_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QSize>("startMode");
    QTest::addColumn<QSize>("screen");
    QTest::newRow("a refresh rate other than 60 Hz")
        << QStringLiteral("1920x1080 at 49.93 Hz") << QSize(1920, 1080) << QSize(1920, 1080);
    QTest::newRow("a screen larger than the mode")
        << QStringLiteral("1920x1080 on a 2400x1350 screen") << QSize(1920, 1080)
        << QSize(2400, 1350);
    // The way back passes a screen of 1600 x 1024, which holds both modes, and must not stay there.
    QTest::newRow("a narrower, taller mode")
        << QStringLiteral("1280x1024") << QSize(1280, 1024) << QSize(1280, 1024);
  }
  void restoresTheSavedConfigurationExactly() {
    QFETCH(QString, start);
    QFETCH(QSize, startMode);
    QFETCH(QSize, screen);
    QVERIFY(setStartConfiguration(output_, start));
    const ObservedScreen before = observeScreen(display_);
    QCOMPARE(before.screen, screen);

    XRandrScreenMode mode(display_.constData());
    QCOMPARE(toQSize(mode.SetResolution(1600, 900)), QSize(1600, 900));
    QCOMPARE(observeScreen(display_).screen, QSize(1600, 900));
    QCOMPARE(toQSize(mode.SetResolution(startMode.width(), startMode.height())), startMode);
    QCOMPARE(observeScreen(display_).configuration(), before.configuration());
    QCOMPARE(observeScreen(display_).screen, screen);
  }

  // Another lit output stays where it is: the screen is sized to hold it through the switch and
  // the way back. Its CRTC is one of the server's many, all asked about at once.
  void keepsAnotherLitOutputOnTheScreen_data() {
    QTest::addColumn<QPoint>("otherAt");
    QTest::addColumn<QSize>("screenBefore");
    QTest::addColumn<QSize>("screenSwitched");
    QTest::newRow("to the right") << QPoint(1920, 0) << QSize(2944, 1080) << QSize(2944, 900);
    QTest::newRow("below") << QPoint(0, 1080) << QSize(1920, 1848) << QSize(1600, 1848);
  }
  void keepsAnotherLitOutputOnTheScreen() {
    QFETCH(QPoint, otherAt);
    QFETCH(QSize, screenBefore);
    QFETCH(QSize, screenSwitched);
    // Each of the dummy's outputs has a CRTC of its own: this one's lies in the middle of the list.
    const QString other = QStringLiteral("DUMMY7");
    const QString position = QStringLiteral("%1x%2").arg(otherAt.x()).arg(otherAt.y());
    const QString screen =
        QStringLiteral("%1x%2").arg(screenBefore.width()).arg(screenBefore.height());
    setStart(QSize(1920, 1080));
    xrandr({"--addmode", other, "1024x768"});
    const auto otherOff = qScopeGuard([&] {
      xrandr({"--output", other, "--off", "--fb", "1920x1080"});
      setStart(QSize(1920, 1080));
    });
    QVERIFY(xrandr({"--output", other, "--mode", "1024x768", "--pos", position, "--fb", screen}));
    const ObservedScreen before = observeScreen(display_);
    QCOMPARE(before.screen, screenBefore);
    const QRect otherBefore = outputGeometry(display_, other);
    QCOMPARE(otherBefore, QRect(otherAt, QSize(1024, 768)));

    XRandrScreenMode mode(display_.constData());
    QCOMPARE(toQSize(mode.SetResolution(1600, 900)), QSize(1600, 900));
    QCOMPARE(observeScreen(display_).screen, screenSwitched);
    QCOMPARE(outputGeometry(display_, other), otherBefore);
    QCOMPARE(toQSize(mode.SetResolution(1920, 1080)), QSize(1920, 1080));
    QCOMPARE(observeScreen(display_).configuration(), before.configuration());
    QCOMPARE(outputGeometry(display_, other), otherBefore);
  }

  void leavesErrorHandlerAsItWas() {
    countedErrors = 0;
    const XErrorHandler before = XSetErrorHandler(countError);
    {
      XRandrScreenMode mode(display_.constData());
      mode.SetResolution(1600, 900);
      mode.SetResolution(1234, 567);
      mode.currentSize();
    }
    QVERIFY(XSetErrorHandler(before) == countError);
    QCOMPARE(countedErrors, 0);
  }

  void withoutServerDoesNothing() {
    XRandrScreenMode mode("/nonexistent/dummy-xorg:0");
    QVERIFY(!mode.canSwitch());
    QVERIFY(!mode.currentSize());
    QVERIFY(!mode.SetResolution(1600, 900));
  }
};

QTEST_GUILESS_MAIN(TestXRandrScreenMode)
#include "tst_xrandr_screen_mode.moc"
