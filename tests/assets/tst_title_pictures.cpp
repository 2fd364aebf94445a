// SPDX-License-Identifier: GPL-3.0-or-later
// The title page's pictures: the photograph and the title.
#include <QtTest>

#include <cmath>
#include <cstdlib>
#include <utility>

#include "painter_support.h"
#include "picture_difference.h"
#include "pictures.h"

namespace {

// Checks the painted photograph and title by measuring their pixels, not by comparing them with
// stored images. The set-up slot loads the fonts and paints both pictures once at the default
// scale, and the later slots read those two shared images. The photograph is judged by averages
// over small regions, the title by sorting its pixels into letter blue and shadow grey and looking
// at where they lie. The last group paints again at scale 2 and compares the result with the
// shared images, so it depends on the same set-up.
struct Stats {
  double red = 0, green = 0, blue = 0, brightness = 0, spread = 0;
};

// The region must be non-empty and lie inside the image, since its area is the divisor and its
// pixels are read directly. QRect's bottom() and right() are the last row and column inside it,
// hence the <= in the loops.
Stats regionStats(const QImage& image, const QRect& region) {
  Stats s;
  double sumSquares = 0;
  const double n = double(region.width()) * region.height();
  for (int y = region.top(); y <= region.bottom(); ++y)
    for (int x = region.left(); x <= region.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      s.red += qRed(p);
      s.green += qGreen(p);
      s.blue += qBlue(p);
      s.brightness += qGray(p);
      sumSquares += double(qGray(p)) * qGray(p);
    }
  s.red /= n;
  s.green /= n;
  s.blue /= n;
  s.brightness /= n;
  // Standard deviation of the grey values, as the mean of the squares less the square of the mean.
  // Two pixels of grey 100 and 120 give 12200 - 110 * 110 = 100, so a spread of 10.
  s.spread = std::sqrt(sumSquares / n - s.brightness * s.brightness);
  return s;
}

// Pixel classes of the title as it shows on the page.
bool isLetterBlue(QRgb p) { return qAlpha(p) == 255 && qBlue(p) > qRed(p) + 60; }
// The limit of 230 on red keeps the white halo out, and the nearly equal channels keep the letters
// out: letter blue needs blue more than 60 above red, here they differ by less than 12.
bool isShadowGrey(QRgb p) {
  return qAlpha(p) == 255 && qRed(p) < 230 && std::abs(qRed(p) - qGreen(p)) < 12 &&
         std::abs(qBlue(p) - qRed(p)) < 12;
}

}  // namespace

enum class Look { Black, Green, Pale };
// Lets QTest carry the enum in a data column. The macro specialises a Qt template, so it has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Look)

using Painter = QImage (*)(int);
// A function pointer carries no default arguments, so a call through Painter must pass the scale,
// even though the set-up paints without one.
Q_DECLARE_METATYPE(Painter)

class TitlePicturesTest : public QObject {
  Q_OBJECT

 private:
  QImage photograph_;
  QImage title_;

 private slots:
  // Qt Test runs this once before the other slots and skips them if it fails, so they can rely on
  // both images being painted.
  void initTestCase() {
    QVERIFY(pictures::loadFonts(QStringLiteral(HUMIDITY_FONT_DIR)));
    photograph_ = pictures::paintPhotograph();
    title_ = pictures::paintTitle();
  }

  // --- the photograph ---

  void photographRegions_data() {
    QTest::addColumn<QRect>("region");
    QTest::addColumn<Look>("look");
    QTest::newRow("top-left corner") << QRect(0, 0, 24, 24) << Look::Black;
    // Regions are in pixels of the 276 x 176 picture at scale 1. This one ends exactly at its last
    // pixel: 226 + 50 - 1 = 275 and 136 + 40 - 1 = 175.
    QTest::newRow("bottom-right area") << QRect(226, 136, 50, 40) << Look::Black;
    QTest::newRow("right edge below the pale leaf") << QRect(256, 80, 20, 40) << Look::Black;
    QTest::newRow("diagonal centre") << QRect(118, 78, 40, 20) << Look::Green;
    QTest::newRow("bottom-left corner") << QRect(0, 150, 24, 26) << Look::Green;
    QTest::newRow("top right") << QRect(240, 2, 34, 20) << Look::Pale;
  }
  void photographRegions() {
    QFETCH(QRect, region);
    QFETCH(Look, look);
    const Stats s = regionStats(photograph_, region);
    // Built before the checks so that a failure reports the measured averages.
    const QString seen =
        QString("rgb %1 %2 %3, spread %4").arg(s.red).arg(s.green).arg(s.blue).arg(s.spread);
    switch (look) {
      case Look::Black:
        QVERIFY2(s.brightness < 12, qPrintable(seen));
        break;
      case Look::Green:
        // Green must lead both other channels by more than 30, so a bright but neutral region does
        // not pass: 90, 125, 80 does, 110, 125, 80 does not.
        QVERIFY2(s.green > s.red + 30 && s.green > s.blue + 30, qPrintable(seen));
        break;
      case Look::Pale:  // bright and soft: an out-of-focus leaf has no detail
        QVERIFY2(s.brightness > 150 && s.spread < 15, qPrintable(seen));
        break;
    }
  }

  void photographIsOpaqueAndRepeatable() {
    QVERIFY(!photograph_.hasAlphaChannel());
    // Paints a second time and expects equal pixels, so the painter must not depend on anything
    // that changes between calls.
    QCOMPARE(pictures::paintPhotograph(), photograph_);
  }

  // --- the title ---

  void titleIsClearOrOpaque() {
    QCOMPARE(title_.size(), QSize(434, 33));
    for (const QPoint corner : {QPoint(0, 0), QPoint(433, 0), QPoint(0, 32), QPoint(433, 32)})
      QCOMPARE(qAlpha(title_.pixel(corner)), 0);
    // Fully clear or fully opaque, as the title has always been shown.
    for (int y = 0; y < title_.height(); ++y)
      for (int x = 0; x < title_.width(); ++x) {
        const int alpha = qAlpha(title_.pixel(x, y));
        QVERIFY2(alpha == 0 || alpha == 255,
                 qPrintable(QString("alpha %1 at %2,%3").arg(alpha).arg(x).arg(y)));
      }
  }

  void titleLettersFitWithMargin() {
    QRect opaque, letters;
    for (int y = 0; y < title_.height(); ++y)
      for (int x = 0; x < title_.width(); ++x) {
        // The empty rectangle united with a pixel is that pixel, so both boxes grow from nothing.
        // The opaque box takes in halo and shadow, the other one just the blue of the letters.
        if (qAlpha(title_.pixel(x, y))) opaque |= QRect(x, y, 1, 1);
        if (isLetterBlue(title_.pixel(x, y))) letters |= QRect(x, y, 1, 1);
      }
    // Columns 0 to 3 and 430 to 433 must stay clear, which is four on each side of the 434.
    QVERIFY2(opaque.left() >= 4 && opaque.right() <= 429,
             qPrintable(QString::number(opaque.left()) + " " + QString::number(opaque.right())));
    // Also proves that blue pixels were found, which the scan from letters.left() below needs.
    QVERIFY2(letters.width() > 350, qPrintable(QString::number(letters.width())));
    // The first letter is the capital О.
    int top = -1, bottom = -1;
    for (int y = 0; y < title_.height(); ++y)
      for (int x = letters.left(); x < letters.left() + 8; ++x)
        if (isLetterBlue(title_.pixel(x, y))) {
          // Rows are visited downwards, so the first hit is the top and the last one stays as the
          // bottom. Both rows count: 6 to 22 makes a height of 17.
          if (top < 0) top = y;
          bottom = y;
        }
    const int capital = bottom - top + 1;
    QVERIFY2(capital >= 16 && capital <= 19, qPrintable(QString::number(capital)));
  }

  void titleBevelIsLitFromAbove() {
    double topEdge = 0, bottomEdge = 0;
    int tops = 0, bottoms = 0;
    // Skips the first and last row because the pixels above and below are read.
    for (int y = 1; y + 1 < title_.height(); ++y)
      for (int x = 0; x < title_.width(); ++x) {
        const QRgb p = title_.pixel(x, y);
        if (!isLetterBlue(p)) continue;
        // A letter pixel with no letter above it is a top edge, one with none below is a bottom
        // edge. A stroke one pixel thick counts as both.
        if (!isLetterBlue(title_.pixel(x, y - 1))) {
          topEdge += qGray(p);
          ++tops;
        }
        if (!isLetterBlue(title_.pixel(x, y + 1))) {
          bottomEdge += qGray(p);
          ++bottoms;
        }
      }
    // Enough edge pixels for a fair average, and no division by zero below.
    QVERIFY(tops > 100 && bottoms > 100);
    QVERIFY2(topEdge / tops > bottomEdge / bottoms + 20,
             qPrintable(QString("%1 vs %2").arg(topEdge / tops).arg(bottomEdge / bottoms)));
  }

  void titleShadowFallsLowerRightBehindHalo() {
    constexpr int kOffset = 3;
    int lowerRight = 0, upperLeft = 0;
    // The margin keeps the reads three pixels away, and the four neighbours, inside the image.
    for (int y = kOffset; y + kOffset < title_.height(); ++y)
      for (int x = kOffset; x + kOffset < title_.width(); ++x) {
        if (!isLetterBlue(title_.pixel(x, y))) continue;
        lowerRight += isShadowGrey(title_.pixel(x + kOffset, y + kOffset));
        upperLeft += isShadowGrey(title_.pixel(x - kOffset, y - kOffset));
        // The white halo keeps the shadow off the letters.
        for (const QPoint n :
             {QPoint(x + 1, y), QPoint(x - 1, y), QPoint(x, y + 1), QPoint(x, y - 1)})
          QVERIFY2(!isShadowGrey(title_.pixel(n)),
                   qPrintable(QString("%1,%2").arg(n.x()).arg(n.y())));
      }
    // The first condition stops a title without shadow from passing. The second asks for a clear
    // direction: 300 against 70 passes, 300 against 80 does not.
    QVERIFY2(lowerRight > 200 && lowerRight > 4 * upperLeft,
             qPrintable(QString("lower right %1, upper left %2").arg(lowerRight).arg(upperLeft)));
  }

  // --- higher scales ---

  void scaleTwoDoublesSize_data() {
    QTest::addColumn<Painter>("paint");
    QTest::addColumn<QSize>("size");
    QTest::newRow("photograph") << Painter(&pictures::paintPhotograph) << QSize(276, 176);
    QTest::newRow("title") << Painter(&pictures::paintTitle) << QSize(434, 33);
  }
  void scaleTwoDoublesSize() {
    QFETCH(Painter, paint);
    QFETCH(QSize, size);
    // Expects 552 x 352 for the photograph and 868 x 66 for the title.
    QCOMPARE(paint(2).size(), size * 2);
  }

  void photographLooksTheSameAtScaleTwo() {
    // Smooth scaling blends neighbouring pixels, so detail that exists only at scale 2 is averaged
    // out. A small difference therefore remains and is allowed for.
    const QImage reduced = pictures::paintPhotograph(2).scaled(
        photograph_.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double difference = meanAbsoluteDifference(reduced, photograph_);
    QVERIFY2(difference < 6, qPrintable(QString::number(difference)));
  }

  void titleLettersScaleTogether() {
    const auto letterBox = [](const QImage& image) {
      QRect box;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          if (isLetterBlue(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
      return box;
    };
    const QRect single = letterBox(title_), twice = letterBox(pictures::paintTitle(2));
    // Doubles the corner and the size, not the right edge. A box from 10 to 109 becomes 20 to 219,
    // while doubling 109 would give 218.
    const QRect expected(single.topLeft() * 2, single.size() * 2);
    // The first pair is spelled out to fix the element type; the plain braces after it convert to
    // that.
    for (const auto& [got, want] : {std::pair{twice.left(), expected.left()},
                                    {twice.top(), expected.top()},
                                    {twice.right(), expected.right()},
                                    {twice.bottom(), expected.bottom()}})
      QVERIFY2(std::abs(got - want) <= 3, qPrintable(QString("%1 vs %2").arg(got).arg(want)));
  }
};

// Creates an application object first, which Qt needs for fonts and text painting.
QTEST_MAIN(TitlePicturesTest)
#include "tst_title_pictures.moc"
