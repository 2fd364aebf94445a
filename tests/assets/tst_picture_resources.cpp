// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QRawFont>
#include <QtTest>

#include "embedded_fonts.h"
#include "painter_support.h"
#include "pictures.h"
#include "psychrometer_picture_geometry.h"

// The files the program is built with, as it finds them in its resources.
class TestPictureResources : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(pictures::loadFonts(QStringLiteral(":/fonts"))); }

  void picturesLoad_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::newRow("photograph") << ":/pictures/image1.jpg" << QSize(276, 176);
    QTest::newRow("title") << ":/pictures/image2.gif" << QSize(434, 33);
    QTest::newRow("psychrometer") << ":/pictures/image3.gif" << QSize(248, 752);
    QTest::newRow("column") << ":/pictures/column.gif" << QSize(18, 210);
    QTest::newRow("results header") << ":/pictures/image4.gif" << QSize(681, 167);
    QTest::newRow("table") << ":/pictures/image5.gif" << QSize(686, 462);
  }
  void picturesLoad() {
    QFETCH(QString, path);
    QFETCH(QSize, size);
    const QImage picture(path);
    QVERIFY2(!picture.isNull(), qPrintable(path));
    QCOMPARE(picture.size(), size);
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

  // The GIF files hold what the painters draw: exactly where a drawing has at most 256 colours,
  // closely where its gradients have more, and with black kept black either way.
  void gifFilesHoldThePaintedPixels_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QImage>("painted");
    QTest::addColumn<int>("tolerance");
    QTest::newRow("column") << ":/pictures/column.gif" << pictures::paintColumn(1) << 0;
    QTest::newRow("results header")
        << ":/pictures/image4.gif" << pictures::paintResultsHeader(1) << 0;
    QTest::newRow("table") << ":/pictures/image5.gif" << pictures::paintHumidityTable(1) << 0;
    QTest::newRow("psychrometer") << ":/pictures/image3.gif" << pictures::paintPsychrometer(1)
                                  << 16;
  }
  void gifFilesHoldThePaintedPixels() {
    QFETCH(QString, path);
    QFETCH(QImage, painted);
    QFETCH(int, tolerance);
    const QImage shipped = QImage(path).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shipped.size(), painted.size());
    for (int y = 0; y < painted.height(); ++y)
      for (int x = 0; x < painted.width(); ++x) {
        const QRgb want = painted.pixel(x, y), got = shipped.pixel(x, y);
        const int error =
            std::max({std::abs(qRed(want) - qRed(got)), std::abs(qGreen(want) - qGreen(got)),
                      std::abs(qBlue(want) - qBlue(got))});
        QVERIFY2(error <= tolerance && (want != qRgb(0, 0, 0) || got == want),
                 qPrintable(QString("pixel %1, %2").arg(x).arg(y)));
      }
  }

  // The title keeps only fully clear and fully opaque pixels, split at half alpha.
  void titleIsSeeThroughWhereThePageShows() {
    const QImage painted = pictures::paintTitle(1).convertToFormat(QImage::Format_ARGB32);
    const QImage shipped = QImage(":/pictures/image2.gif").convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(shipped.size(), painted.size());
    int clear = 0;
    for (int y = 0; y < painted.height(); ++y)
      for (int x = 0; x < painted.width(); ++x) {
        const bool wantClear = qAlpha(painted.pixel(x, y)) < 128;
        QCOMPARE(qAlpha(shipped.pixel(x, y)), wantClear ? 0 : 255);
        clear += wantClear;
      }
    QVERIFY(clear > 0);
  }

  // In the shipped files too, the column's rows continue in the painted liquid below it.
  void shippedColumnMatchesShippedLiquid() {
    const QImage psychrometer(":/pictures/image3.gif");
    const QImage column(":/pictures/column.gif");
    using namespace psychrometer_picture;
    for (const Thermometer& t : kThermometers)
      for (int y = kPaintedLiquidTop; y <= kLiquidBottom; ++y)
        for (int x = 0; x < kColumnWidth; ++x)
          QCOMPARE(psychrometer.pixel(t.laneLeft - kPsychrometerLeft + x, y - kPsychrometerTop),
                   column.pixel(x, 0));
  }
};

QTEST_MAIN(TestPictureResources)
#include "tst_picture_resources.moc"
