// SPDX-License-Identifier: GPL-3.0-or-later
#include <QImage>
#include <QRandomGenerator>
#include <QtTest>

#include "gif_writer.h"

namespace {

// Colour i of a test palette; the red channel alone tells the 256 colours apart.
QRgb paletteColour(int i) { return qRgb(i, (i * 7) & 0xff, (i * 13 + 40) & 0xff); }

// A picture using exactly `colours` colours: in order (long runs) or scattered (short runs,
// so the LZW table fills and restarts).
QImage withColours(int width, int height, int colours, bool scattered) {
  QImage image(width, height, QImage::Format_RGB32);
  QRandomGenerator random(12345);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int n = y * width + x;
      const int i = scattered && n >= colours ? int(random.bounded(colours)) : n % colours;
      image.setPixel(x, y, paletteColour(i));
    }
  return image;
}

QImage decoded(const QByteArray& gif) {
  QImage image = QImage::fromData(gif, "GIF");
  return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

class TestGifWriter : public QObject {
  Q_OBJECT

 private slots:
  void keepsEveryPixel_data() {
    QTest::addColumn<QImage>("image");
    QTest::newRow("1x1") << withColours(1, 1, 1, false);
    QTest::newRow("two colours, one row") << withColours(7, 1, 2, false);
    QTest::newRow("one colour, long runs") << withColours(300, 200, 1, false);
    QTest::newRow("three colours") << withColours(33, 17, 3, true);
    QTest::newRow("exactly 256 colours") << withColours(16, 16, 256, false);
    QTest::newRow("256 colours scattered, table restarts") << withColours(300, 300, 256, true);
    QTest::newRow("two colours scattered, long strings") << withColours(512, 512, 2, true);
    QTest::newRow("one column") << withColours(1, 1000, 5, true);
  }
  void keepsEveryPixel() {
    QFETCH(QImage, image);
    const QImage back = decoded(gif::encode(image));
    QVERIFY(!back.isNull());
    QCOMPARE(back.size(), image.size());
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        QCOMPARE(back.pixel(x, y), image.pixel(x, y) | 0xff000000u);
  }

  // Alpha below 128 is see-through, anything else opaque in its own colour.
  void transparency_data() {
    QTest::addColumn<int>("alpha");
    QTest::addColumn<bool>("clear");
    QTest::newRow("0") << 0 << true;
    QTest::newRow("127") << 127 << true;
    QTest::newRow("128") << 128 << false;
    QTest::newRow("255") << 255 << false;
  }
  void transparency() {
    QFETCH(int, alpha);
    QFETCH(bool, clear);
    // 255 opaque colours beside the probe fill the table up to 256 entries.
    QImage image(64, 8, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        image.setPixel(x, y, paletteColour((y * 64 + x) % 255));
    image.setPixel(5, 5, qRgba(255, 0, 255, alpha));
    image.setPixel(6, 5, qRgba(0, 0, 0, 0));

    const QImage back = decoded(gif::encode(image));
    QVERIFY(!back.isNull());
    QCOMPARE(qAlpha(back.pixel(6, 5)), 0);
    if (clear) {
      QCOMPARE(qAlpha(back.pixel(5, 5)), 0);
    } else {
      QCOMPARE(back.pixel(5, 5), qRgb(255, 0, 255));
    }
    QCOMPARE(back.pixel(0, 0), paletteColour(0));
    QCOMPARE(back.pixel(63, 7), paletteColour((7 * 64 + 63) % 255));
  }

  void alphaChannelWithoutClearPixelsStaysOpaque() {
    QImage image = withColours(20, 20, 256, true).convertToFormat(QImage::Format_ARGB32);
    const QImage back = decoded(gif::encode(image));
    QVERIFY(!back.isNull());
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) QCOMPARE(back.pixel(x, y), image.pixel(x, y));
  }

  // More than 256 colours: black, white and the flat areas survive exactly, the rest closely,
  // and the same picture always gives the same bytes.
  void reducesManyColours() {
    QImage image(96, 96, QImage::Format_RGB32);
    image.fill(Qt::black);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) image.setPixel(x, y, qRgb(x * 4, y * 4, (x * y) & 0xff));
    for (int y = 64; y < 96; ++y)
      for (int x = 0; x < 96; ++x) image.setPixel(x, y, x < 48 ? qRgb(200, 16, 16) : 0xffffffff);

    const QByteArray bytes = gif::encode(image);
    QCOMPARE(gif::encode(image), bytes);
    const QImage back = decoded(bytes);
    QVERIFY(!back.isNull());
    int worst = 0;
    double total = 0;
    for (int y = 0; y < 96; ++y)
      for (int x = 0; x < 96; ++x) {
        const QRgb want = image.pixel(x, y), got = back.pixel(x, y);
        if (x >= 64 || y >= 64) {
          QCOMPARE(got, want);  // black, white and the flat red
          continue;
        }
        const int errors[] = {std::abs(qRed(got) - qRed(want)),
                              std::abs(qGreen(got) - qGreen(want)),
                              std::abs(qBlue(got) - qBlue(want))};
        for (int error : errors) {
          worst = std::max(worst, error);
          total += error;
        }
      }
    const double mean = total / (64 * 64 * 3);
    QVERIFY2(worst <= 48 && mean <= 12,
             qPrintable(QString("channel error: largest %1, mean %2").arg(worst).arg(mean)));
  }

  void refusesWhatItCannotWrite() {
    QVERIFY(gif::encode(QImage()).isEmpty());
    QVERIFY(!gif::write(QImage(), QDir::temp().filePath("never.gif")));
    QVERIFY(!gif::write(withColours(2, 2, 2, false), "/nonexistent-folder/picture.gif"));
  }
};

QTEST_GUILESS_MAIN(TestGifWriter)
#include "tst_gif_writer.moc"
