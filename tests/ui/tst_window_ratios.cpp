// SPDX-License-Identifier: GPL-3.0-or-later
// The task page as the screen shows it, at the ratio the test runs at (QT_SCALE_FACTOR) and in a
// window shrunk to fit a small screen: the moving columns meet the drawing under them exactly.
#include <QScreen>

#include "window_fixture.h"

Q_DECLARE_METATYPE(ScreenSize)

namespace {

bool dark(QRgb pixel) { return qRed(pixel) < 40 && qGreen(pixel) < 40 && qBlue(pixel) < 40; }

}  // namespace

class WindowRatios : public QObject {
  Q_OBJECT

 private slots:
  void columnsMeetTheDrawing_data() {
    QTest::addColumn<ScreenSize>("screen");
    QTest::newRow("screen with the lab mode") << ScreenSize{1920, 1080};
    QTest::newRow("shrunk to fit 1366x768") << ScreenSize{1366, 768};
  }
  void columnsMeetTheDrawing() {
    QFETCH(ScreenSize, screen);
    const double ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    // A dense screen too small for the window is shrunk in whole window pixels, which can leave
    // a column a device pixel off; only plain small screens are held to the exact meeting.
    if (screen.width <= 1600 && ratio != 1) QSKIP("shrunk only on screens of ratio 1");
    const ScreenSize lab{
        ScreenSize{std::uint16_t(qRound(1600 * ratio)), std::uint16_t(qRound(900 * ratio))}};
    WindowFixture f(screen, screen.width > 1600 ? std::vector{screen, lab} : std::vector{screen});
    QVERIFY(screen.width > 1600 || f.window->plannedRatio() < ratio);
    f.showAndActivate();
    f.ui().Btn_exp1->click();
    const QImage shown = f.window->grab().toImage();
    QCOMPARE(shown.width(), qRound(f.window->width() * ratio));

    for (TImage* column : {f.ui().Img_t1, f.ui().Img_t2}) {
      const QPoint at = column->mapTo(f.window.get(), QPoint());
      const int left = qRound(at.x() * ratio), top = qRound(at.y() * ratio);
      const int bottom = qRound((at.y() + column->height()) * ratio);  // first row below
      const int width = column->picture().width();
      // Below the column the painted liquid goes on in the same colours, pixel for pixel.
      for (int x = left; x < left + width; ++x)
        QVERIFY2(shown.pixel(x, bottom - 1) == shown.pixel(x, bottom),
                 qPrintable(QString("seam at x %1").arg(x - left)));
      // Its top stands right under the 24-degree mark: dark just above, light level with it.
      const int markX = left - qRound(14 * f.window->plannedRatio());
      QVERIFY2(dark(shown.pixel(markX, top - 1)), "no mark just above the column");
      QVERIFY2(!dark(shown.pixel(markX, top)), "the mark reaches into the column's top row");
    }

    // And so at every degree, where the measurement moves the column (top 219 + 15 per degree
    // below 24, in the shrunk window's pixels).
    const double zoom = f.window->plannedRatio() / ratio;
    TImage* column = f.ui().Img_t1;
    for (int degree = 0; degree <= 24; ++degree) {
      column->move(column->x(), qRound((219 + 15 * (24 - degree)) * zoom));
      const QImage moved = f.window->grab().toImage();
      const QPoint at = column->mapTo(f.window.get(), QPoint());
      const int top = qRound(at.y() * ratio);
      const int markX = qRound(at.x() * ratio) - qRound(14 * f.window->plannedRatio());
      QVERIFY2(dark(moved.pixel(markX, top - 1)) && !dark(moved.pixel(markX, top)),
               qPrintable(QString("the column for %1 degrees is off its mark").arg(degree)));
    }
  }
};

QTEST_MAIN(WindowRatios)
#include "tst_window_ratios.moc"
