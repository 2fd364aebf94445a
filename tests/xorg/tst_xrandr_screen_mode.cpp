// SPDX-License-Identifier: GPL-3.0-or-later
// The XRandR adapter against a real X server. It changes the screen mode, so it runs only on
// the throwaway server that with_dummy_xorg.sh starts and names in DUMMY_XORG_DISPLAY.
#include <QtTest>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cmath>

#include "xrandr_screen_mode.h"

namespace {

QSize toQSize(std::optional<ScreenSize> size) {
  return size ? QSize(size->width, size->height) : QSize();
}

// What the server shows, read on a connection of the test's own; it would also hang if the
// adapter left the server grabbed.
struct Observed {
  QSize screen;
  QSize screenMm;
  QSize primary;
};

Observed observe(const QByteArray& displayName) {
  Observed seen;
  Display* display = XOpenDisplay(displayName.constData());
  if (!display) return seen;
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  seen.screen = {DisplayWidth(display, screen), DisplayHeight(display, screen)};
  seen.screenMm = {DisplayWidthMM(display, screen), DisplayHeightMM(display, screen)};
  if (XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root)) {
    if (XRROutputInfo* output =
            XRRGetOutputInfo(display, resources, XRRGetOutputPrimary(display, root))) {
      if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, output->crtc)) {
        seen.primary = QSize(crtc->width, crtc->height);
        XRRFreeCrtcInfo(crtc);
      }
      XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(resources);
  }
  XCloseDisplay(display);
  return seen;
}

int countedErrors = 0;
int countError(Display*, XErrorEvent*) { return ++countedErrors, 0; }

}  // namespace

class TestXRandrScreenMode : public QObject {
  Q_OBJECT

  QByteArray display_;
  double mmPerPixelX_ = 0;
  double mmPerPixelY_ = 0;

  void setStart(QSize size) {
    XRandrScreenMode(display_.constData()).SetResolution(size.width(), size.height());
    QCOMPARE(observe(display_).primary, size);
  }

 private slots:
  void initTestCase() {
    display_ = qgetenv("DUMMY_XORG_DISPLAY");
    if (display_.isEmpty()) QSKIP("needs the dummy server of with_dummy_xorg.sh");
    const Observed start = observe(display_);
    QVERIFY(!start.primary.isEmpty());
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

    const Observed seen = observe(display_);
    QCOMPARE(seen.primary, expected);
    QCOMPARE(seen.screen, expected);
    // The physical size follows the pixels, so the screen keeps its density.
    QVERIFY2(
        std::abs(seen.screenMm.width() - expected.width() * mmPerPixelX_) <= 1 &&
            std::abs(seen.screenMm.height() - expected.height() * mmPerPixelY_) <= 1,
        qPrintable(
            QStringLiteral("%1 x %2 mm").arg(seen.screenMm.width()).arg(seen.screenMm.height())));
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
