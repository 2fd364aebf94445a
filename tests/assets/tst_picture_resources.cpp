// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QRawFont>
#include <QtTest>

#include "embedded_fonts.h"
#include "jpeg_codec.h"
#include "painter_support.h"
#include "picture_difference.h"
#include "pictures.h"
#include "window_icon_pixels.h"

// The files the program is built with, as it finds them in its resources.
class TestPictureResources : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(pictures::loadFonts(QStringLiteral(":/fonts"))); }

  // The photograph ships large enough for the densest screens and is decoded at the size each
  // screen needs, however that is reached.
  void photographDecodesAtEverySize_data() {
    QTest::addColumn<QSize>("wanted");
    QTest::newRow("as shipped") << QSize();
    QTest::newRow("ratio 1") << QSize(276, 176);
    QTest::newRow("ratio 1.5") << QSize(414, 264);
    QTest::newRow("ratio 2") << QSize(552, 352);
    QTest::newRow("shrunk to 0.899") << QSize(248, 158);
  }
  void photographDecodesAtEverySize() {
    QFETCH(QSize, wanted);
    const QImage picture = loadJpegResource(QStringLiteral(":/pictures/image1.jpg"), wanted);
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.size(), wanted.isEmpty() ? QSize(1104, 704) : wanted);
  }

  // The window shows the photograph at its described size from a copy of exactly that size,
  // decoded whole: the same photograph as the large one reduced, as close as JPEG allows.
  void photographCopyAtDescribedSize() {
    const QImage copy = loadJpegResource(QStringLiteral(":/pictures/image1@1x.jpg"));
    QCOMPARE(copy.size(), QSize(276, 176));
    const QImage reduced = loadJpegResource(QStringLiteral(":/pictures/image1.jpg"), copy.size());
    const double difference = meanAbsoluteDifference(copy, reduced);
    QVERIFY2(difference < 1.5, qPrintable(QString::number(difference)));
  }

  // The window offers the icon theme's sizes, smallest first, each pixel as installed.
  void windowIconHoldsTheInstalledIcons() {
    QFile file(QStringLiteral(":/icons/window-icon.argb32"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray pixels = file.readAll();
    const QList<QImage> images = assets::windowIconImages(pixels);
    QList<int> sides;
    for (const QImage& image : images) sides.append(image.width());
    QCOMPARE(sides, QList<int>({16, 22, 24, 32, 48, 64, 128, 256}));
    for (const QImage& image : images) {
      const QString png = QStringLiteral(HUMIDITY_ICON_THEME "/%1x%1/apps/" HUMIDITY_APP_ID ".png")
                              .arg(image.width());
      const QImage installed(png);
      QVERIFY2(!installed.isNull(), qPrintable(png));
      QCOMPARE(image, installed.convertToFormat(QImage::Format_ARGB32));
    }
    // Layouts the window cannot read give no icon rather than a wrong one.
    QVERIFY(assets::windowIconImages(pixels.left(pixels.size() - 1)).isEmpty());
    QVERIFY(assets::windowIconImages(QByteArray(8, '\0')).isEmpty());
  }

  // The title ships at each whole scale exactly as painted, its see-through edges included.
  void titleShipsLossless_data() {
    QTest::addColumn<int>("scale");
    QTest::addColumn<QSize>("size");
    QTest::newRow("1") << 1 << QSize(434, 33);
    QTest::newRow("2") << 2 << QSize(868, 66);
    QTest::newRow("3") << 3 << QSize(1302, 99);
  }
  void titleShipsLossless() {
    QFETCH(int, scale);
    QFETCH(QSize, size);
    QImage shipped(QStringLiteral(":/pictures/title@%1x.png").arg(scale));
    shipped.setDevicePixelRatio(1);  // Qt reads the ratio from the "@2x" in the name
    QCOMPARE(shipped.size(), size);
    QVERIFY(shipped.hasAlphaChannel());
    const QImage painted = pictures::paintTitle(scale);
    QCOMPARE(shipped.convertToFormat(QImage::Format_ARGB32),
             painted.convertToFormat(QImage::Format_ARGB32));
  }

  // The listed files are in the resources and are the regular and the bold Liberation Sans the
  // texts are set in (read from the files themselves: the machine may have the face installed).
  void fontsRegister() {
    QStringList styles;
    for (const char* file : embedded_fonts::kFiles) {
      const QString path = QString::fromLatin1(embedded_fonts::kResourceFolder) + '/' + file;
      QFile font(path);
      QVERIFY2(font.open(QIODevice::ReadOnly), qPrintable(path));
      const QRawFont raw(font.readAll(), 12);
      QVERIFY2(raw.isValid(), qPrintable(path));
      QCOMPARE(raw.familyName(), QStringLiteral("Liberation Sans"));
      styles.append(raw.styleName());
      QVERIFY(QFontDatabase::addApplicationFont(path) >= 0);
    }
    styles.sort();
    QCOMPARE(styles, QStringList({"Bold", "Regular"}));
  }
};

QTEST_MAIN(TestPictureResources)
#include "tst_picture_resources.moc"
