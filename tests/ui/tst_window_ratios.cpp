// SPDX-License-Identifier: GPL-3.0-or-later
// The task page as the screen shows it, at the ratio the test runs at (QT_SCALE_FACTOR) and in a
// window shrunk to fit a small screen: the moving columns meet the drawing under them exactly;
// the photograph is made for the screen's ratio, and for the place it has when first painted.
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <cmath>

#include "jpeg_codec.h"

#include "window_fixture.h"

Q_DECLARE_METATYPE(ScreenSize)

namespace {

bool dark(QRgb pixel) { return qRed(pixel) < 40 && qGreen(pixel) < 40 && qBlue(pixel) < 40; }
// The liquid in all its shades, its highlight too.
bool isLiquid(QRgb pixel) {
  return qRed(pixel) > 120 && qRed(pixel) - qGreen(pixel) > 100 && qRed(pixel) - qBlue(pixel) > 100;
}

// The modes a screen of this size offers: its own, and where it is wide enough the lab's mode at
// the ratio the test runs at.
std::vector<ScreenSize> modesOf(ScreenSize screen) {
  const double ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
  const ScreenSize lab{std::uint16_t(qRound(1600 * ratio)), std::uint16_t(qRound(900 * ratio))};
  return screen.width > 1600 ? std::vector{screen, lab} : std::vector{screen};
}

// `picture` drawn over whatever was there before, on the background of `behind`: left to the
// picture's own paint, or filled first.
QImage drawnOver(TImage& picture, const QWidget& behind, const QRect& area, double ratio,
                 bool leftToThePicture) {
  QImage drawn((QSizeF(picture.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  drawn.setDevicePixelRatio(ratio);
  drawn.fill(Qt::green);  // whatever the backing store held before
  QPainter painter(&drawn);
  painter.setClipRect(area);
  if (leftToThePicture) {
    picture.drawPicture(painter, QRegion(area), QPoint(), &behind);
  } else {
    painter.fillRect(area, behind.palette().brush(behind.backgroundRole()));
    picture.drawPicture(painter, QRegion(area), QPoint());
  }
  return drawn;
}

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
    WindowFixture f(screen, modesOf(screen));
    QVERIFY(screen.width > 1600 || f.window->scale().ratio() < ratio);
    f.showAndActivate();
    f.ui().Btn_exp1->click();
    const QImage shown = f.window->grab().toImage();
    QCOMPARE(shown.width(), qRound(f.window->width() * ratio));

    for (TImage* column : {f.ui().Img_t1, f.ui().Img_t2}) {
      const QPoint at = column->mapTo(f.window.get(), QPoint());
      const int left = qRound(at.x() * ratio), top = qRound(at.y() * ratio);
      const int bottom = qRound((at.y() + column->height()) * ratio);  // first row below
      const int width = column->picture().width();
      // Below the column the painted liquid goes on in the same colours, pixel for pixel (but
      // for its outermost device columns, which a shrunk picture may leave to the tube).
      for (int x = left + 1; x < left + width - 1; ++x)
        QVERIFY2(shown.pixel(x, bottom - 1) == shown.pixel(x, bottom),
                 qPrintable(QString("seam at x %1").arg(x - left)));
      // Its liquid (which may begin a little below the control) starts right under the
      // 24-degree mark: dark just above, light level with it.
      int liquidTop = top;
      while (!isLiquid(shown.pixel(left + qRound(9 * f.window->scale().ratio()), liquidTop)))
        ++liquidTop;
      QVERIFY(liquidTop - top <= 2);
      const int markX = left - qRound(14 * f.window->scale().ratio());
      QVERIFY2(dark(shown.pixel(markX, liquidTop - 1)), "no mark just above the column");
      QVERIFY2(!dark(shown.pixel(markX, liquidTop)), "the mark reaches into the column's top");
    }

    // And so after measurements that leave the columns at 16 ... 24 and 11 ... 19 degrees.
    for (int dry = 16; dry <= 24; ++dry) {
      WindowFixture m(screen, modesOf(screen));
      m.showAndActivate();
      m.ui().Btn_exp1->click();
      m.random.script(dry, 5);
      m.ui().Btn_izm->click();
      m.clock.runAll();
      const QImage measured = m.window->grab().toImage();
      for (TImage* column : {m.ui().Img_t1, m.ui().Img_t2}) {
        const QPoint at = column->mapTo(m.window.get(), QPoint());
        // The liquid's first row: the column picture may begin lower than its control.
        const int left = qRound(at.x() * ratio) + qRound(9 * m.window->scale().ratio());
        int top = qRound(at.y() * ratio);
        while (!isLiquid(measured.pixel(left, top))) ++top;
        QVERIFY(top - qRound(at.y() * ratio) <= 2);
        const int markX = qRound(at.x() * ratio) - qRound(14 * m.window->scale().ratio());
        QVERIFY2(
            dark(measured.pixel(markX, top - 1)) && !dark(measured.pixel(markX, top)),
            qPrintable(QString("%1 at dry %2 is off its mark").arg(column->objectName()).arg(dry)));
      }
    }
  }

  // A measurement repaints only what each step changes: what the screen then shows is what
  // painting the whole window draws.
  void stepsLeaveWhatAWholeRepaintDraws_data() { columnsMeetTheDrawing_data(); }
  void stepsLeaveWhatAWholeRepaintDraws() {
    QFETCH(ScreenSize, screen);
    WindowFixture f(screen, modesOf(screen));
    f.showAndActivate();
    f.ui().Btn_exp1->click();
    QCoreApplication::processEvents();
    f.random.script(16, 5);  // the longest measurement: both columns to their lowest
    f.ui().Btn_izm->click();
    while (!f.clock.idle()) {
      f.clock.advance(50);
      QCoreApplication::processEvents();  // each step painted as the screen gets it
    }
    // What the window system was given: the offscreen platform keeps it in the backing store.
    QCOMPARE(f.window->backingStore()->paintDevice()->devType(), int(QInternal::Image));
    QCOMPARE(f.shownOnScreen(), f.wholeRepaint());
  }

  // The photograph on the title page covers its 276 x 176 place at the screen's full resolution
  // (never a smaller decode shown enlarged on a denser screen): at ratio 1 the copy made for that
  // size, decoded whole; on denser screens the large one, decoded to the screen's size.
  void photographAtTheScreensRatio() {
    const double ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    const ScreenSize screen{1920, 1080};
    WindowFixture f(screen, modesOf(screen));
    f.showAndActivate();
    const QPixmap photograph = f.ui().Image1->picture();
    QCOMPARE(photograph.size(), QSize(qRound(276 * ratio), qRound(176 * ratio)));
    QCOMPARE(photograph.deviceIndependentSize().toSize(), QSize(276, 176));
    const QImage expected =
        ratio == 1 ? loadJpegResource(QStringLiteral(":/pictures/image1@1x.jpg"))
                   : loadJpegResource(QStringLiteral(":/pictures/image1.jpg"), photograph.size());
    QImage shown = photograph.toImage().convertToFormat(QImage::Format_RGB32);
    shown.setDevicePixelRatio(1);
    QCOMPARE(shown, expected.convertToFormat(QImage::Format_RGB32));
  }

  // The lane over the psychrometer leaves out the page's background where the picture would
  // paint over it, and nowhere else: what it draws is what filling first and drawing after draws.
  void theLaneDrawsWhatFillingFirstDraws_data() {
    QTest::addColumn<QString>("exposed");
    QTest::newRow("a column step's strip") << "strip";
    QTest::newRow("clear rows above the card") << "clear above";
    QTest::newRow("the whole picture") << "whole";
  }
  void theLaneDrawsWhatFillingFirstDraws() {
    QFETCH(QString, exposed);
    const double ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    const ScreenSize screen{1920, 1080};
    WindowFixture f(screen, modesOf(screen));
    f.showAndActivate();
    f.ui().Btn_exp1->click();
    TImage* under = f.ui().Image3;
    const QRect column = f.ui().Img_t1->geometry().translated(-under->pos());

    QRect area = under->rect();
    if (exposed == "strip") {
      area = QRect(column.left(), column.top() + 30, column.width(), 3);
    } else if (exposed == "clear above") {
      // From the top down to the card's first opaque row, along the column's lane.
      const QImage picture = under->picture().toImage();
      const int x = int((column.left() + 1) * ratio);
      int y = 0;
      while (y < picture.height() && qAlpha(picture.pixel(x, y)) < 255) ++y;
      QVERIFY2(y > 0 && y < picture.height(), "the picture's top is not see-through");
      area = QRect(column.left(), 0, column.width(), int(y / ratio) + 2);
    }
    QCOMPARE(drawnOver(*under, *f.ui().GB2, area, ratio, true),
             drawnOver(*under, *f.ui().GB2, area, ratio, false));
  }

  // The same for a picture with a hole in it, along and across the hole's rows and columns.
  void aPictureHidesOnlyWhereItIsOpaque_data() {
    QTest::addColumn<QRect>("area");
    QTest::newRow("opaque") << QRect(0, 0, 4, 4);
    QTest::newRow("the hole") << QRect(5, 5, 2, 2);
    QTest::newRow("opaque, then the hole below") << QRect(5, 2, 1, 4);
    QTest::newRow("opaque, then the hole to the right") << QRect(2, 5, 4, 1);
    QTest::newRow("the whole picture") << QRect(0, 0, 12, 12);
  }
  void aPictureHidesOnlyWhereItIsOpaque() {
    QFETCH(QRect, area);
    QTemporaryDir dir;
    QImage holed(12, 12, QImage::Format_ARGB32_Premultiplied);
    holed.fill(Qt::darkRed);
    for (const QPoint clear : {QPoint(5, 5), QPoint(6, 5), QPoint(5, 6), QPoint(6, 6)})
      holed.setPixel(clear, qRgba(0, 0, 0, 0));
    QVERIFY(holed.save(dir.filePath(QStringLiteral("holed@1x.png"))));
    TImage picture;
    picture.setScaledResource(dir.filePath(QStringLiteral("holed")));
    picture.resize(12, 12);
    QWidget behind;
    QPalette palette;
    palette.setColor(behind.backgroundRole(), Qt::magenta);
    behind.setPalette(palette);
    QCOMPARE(drawnOver(picture, behind, area, 1, true), drawnOver(picture, behind, area, 1, false));
  }

  // A picture decoded ahead for one place is not shown in another: a control resized before its
  // first paint gets its picture made for the size it has then.
  void pictureDecodedAheadFollowsTheControl_data() {
    QTest::addColumn<QString>("jpeg");
    QTest::addColumn<QString>("png");
    QTest::addColumn<QSize>("ahead");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("photograph") << ":/pictures/image1.jpg"
                                << "" << QSize(276, 176) << QSize(138, 88);
    QTest::newRow("title") << ""
                           << ":/pictures/title" << QSize(434, 33) << QSize(217, 16);
  }
  void pictureDecodedAheadFollowsTheControl() {
    QFETCH(QString, jpeg);
    QFETCH(QString, png);
    QFETCH(QSize, ahead);
    QFETCH(QSize, shown);
    TImage image;
    image.setJpegResource(jpeg);
    image.setScaledResource(png);
    image.resize(ahead);
    image.decodeAhead();
    image.resize(shown);
    QCOMPARE(image.picture().size(), shown);
  }
};

QTEST_MAIN(WindowRatios)
#include "tst_window_ratios.moc"
