// SPDX-License-Identifier: GPL-3.0-or-later
// The title page's pictures and the JPEG round trip the photograph takes: drawn, written by the
// drawing program's encoder, decoded by the window.
#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstdlib>
#include <utility>

#include <jpeglib.h>

#include "jpeg_picture.h"
#include "jpeg_writer.h"
#include "pictures.h"

namespace {

constexpr int jpegQuality = 92;

// One marker segment of a JPEG header: its marker byte and where its FF starts.
struct Segment {
  // The byte after FF, such as C0 for a baseline frame or DA for a scan header.
  uchar marker;
  qsizetype offset;
};

// The segments from just after SOI up to and including the first scan header.
QList<Segment> headerSegments(const QByteArray& jpeg) {
  QList<Segment> segments;
  qsizetype pos = 2;
  // Stops at the end of the data or at the first byte that is not FF, so cut or malformed input
  // gives a shorter list instead of a read past the end.
  while (pos + 4 <= jpeg.size() && uchar(jpeg[pos]) == 0xFF) {
    const uchar marker = uchar(jpeg[pos + 1]);
    segments.append({marker, pos});
    if (marker == 0xDA) break;
    // Steps over the marker's two bytes plus the stored length, which already includes the length
    // field itself.
    pos += 2 + (uchar(jpeg[pos + 2]) << 8 | uchar(jpeg[pos + 3]));
  }
  return segments;
}

bool isFrameMarker(uchar marker) {
  // C0 to CF are start-of-frame codes except for three: C4 holds Huffman tables, C8 is reserved
  // and CC sets arithmetic coding conditioning.
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Cutting a file at this position keeps all the headers and drops all the scan data. The list must
// not be empty, because last() needs an element.
qsizetype endOfScanHeader(const QByteArray& jpeg) {
  const Segment sos = headerSegments(jpeg).last();
  return sos.offset + 2 + (uchar(jpeg[sos.offset + 2]) << 8 | uchar(jpeg[sos.offset + 3]));
}

// Patches the declared size in a copy and leaves the compressed data as it was, so the header and
// the scan no longer agree.
QByteArray withFrameSize(QByteArray jpeg, int width, int height) {
  for (const Segment& s : headerSegments(jpeg))
    if (s.marker == 0xC0) {
      // Height precedes width in the frame header, each as two bytes with the high one first: 176
      // is stored as 00 B0.
      jpeg[s.offset + 5] = char(height >> 8);
      jpeg[s.offset + 6] = char(height & 0xFF);
      jpeg[s.offset + 7] = char(width >> 8);
      jpeg[s.offset + 8] = char(width & 0xFF);
    }
  return jpeg;
}

QByteArray randomBytes(int count, quint32 seed) {
  // Seeded with a constant so that the noise is the same on each run.
  QRandomGenerator random(seed);
  QByteArray bytes(count, Qt::Uninitialized);
  for (char& b : bytes) b = char(random.bounded(256));
  return bytes;
}

// A flat picture in a colour space our writer never produces, compressed by libjpeg itself.
QByteArray compressFlat(int components, J_COLOR_SPACE space, uchar sample) {
  constexpr int side = 16;
  jpeg_compress_struct info{};
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Lets libjpeg allocate and grow the output. The pointer and size are final only after
  // jpeg_finish_compress, so they are read after it.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = side;
  info.image_height = side;
  info.input_components = components;
  info.in_color_space = space;
  jpeg_set_defaults(&info);
  // Has to follow jpeg_set_defaults, which would otherwise overwrite the choice of stored colour
  // space.
  jpeg_set_colorspace(&info, space);
  jpeg_start_compress(&info, TRUE);
  QByteArray row(side * components, char(sample));
  JSAMPROW rowPointer = reinterpret_cast<JSAMPROW>(row.data());
  while (info.next_scanline < info.image_height) jpeg_write_scanlines(&info, &rowPointer, 1);
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // Takes a deep copy, so the C buffer can be released on the next line; jpeg_destroy_compress
  // does not release it.
  QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
  std::free(buffer);
  return bytes;
}

// Averages over every colour sample, so the result is in levels from 0 to 255: one pixel off by
// 10, 20 and 30 gives 20. Both pictures must have the same size, since the loops follow only the
// first, and callers with a decoded picture check that beforehand.
double meanAbsoluteDifference(const QImage& a, const QImage& b) {
  const QImage x = a.convertToFormat(QImage::Format_RGB888),
               y = b.convertToFormat(QImage::Format_RGB888);
  double sum = 0;
  for (int row = 0; row < x.height(); ++row) {
    // Rows are fetched one by one because QImage pads each to a multiple of four bytes, so the
    // pixels are not one continuous run.
    const uchar* p = x.constScanLine(row);
    const uchar* q = y.constScanLine(row);
    for (int i = 0; i < x.width() * 3; ++i) sum += std::abs(int(p[i]) - int(q[i]));
  }
  return sum / (double(x.width()) * x.height() * 3);
}

// Means over a region in levels from 0 to 255; spread is the standard deviation of the grey value,
// so a flat area has a spread near 0.
struct Stats {
  double red = 0, green = 0, blue = 0, brightness = 0, spread = 0;
};

// The region must not be empty and must lie inside the image, because the sums are divided by its
// area and pixels are read without clipping.
Stats regionStats(const QImage& image, const QRect& region) {
  Stats s;
  double sumSquares = 0;
  const double n = double(region.width()) * region.height();
  // QRect's right and bottom are inclusive, hence <=: a region 24 wide starting at 0 covers
  // columns 0 to 23.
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
  // Mean of the squares minus the square of the mean. Grey values 10 and 20 give 250 - 225 = 25,
  // so the spread is 5.
  s.spread = std::sqrt(sumSquares / n - s.brightness * s.brightness);
  return s;
}

// Pixel classes of the title as it shows on the page.
bool isLetterBlue(QRgb p) { return qAlpha(p) == 255 && qBlue(p) > qRed(p) + 60; }
// The red limit of 230 keeps white out, and the close channels keep the letters out: blue may
// differ from red by less than 12 here, while a letter needs more than 60.
bool isShadowGrey(QRgb p) {
  return qAlpha(p) == 255 && qRed(p) < 230 && std::abs(qRed(p) - qGreen(p)) < 12 &&
         std::abs(qBlue(p) - qRed(p)) < 12;
}

}  // namespace

enum class Look { Black, Green, Pale };
// Lets the type travel through a QVariant, as test data columns require. The macro has to stand at
// global scope, which is why these types are outside the unnamed namespace.
Q_DECLARE_METATYPE(Look)

using Painter = QImage (*)(int);
// The alias gives the function pointer type a single name that the macro and addColumn can use.
Q_DECLARE_METATYPE(Painter)

class TitlePicturesTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QImage photograph_;
  QImage title_;
  QByteArray photographJpeg_;

  // Returns the bytes writeJpeg put on disk, or an empty array on failure. The file is overwritten
  // by each call, so only the returned array may be kept.
  QByteArray encode(const QImage& image) {
    const QString path = dir_.filePath(QStringLiteral("encoded.jpg"));
    if (!writeJpeg(image, path, jpegQuality)) return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

 private slots:
  void initTestCase() {
    const QString fonts = QStringLiteral("/usr/share/fonts/truetype/liberation2/");
    // A negative id means the font could not be loaded. Both fonts are registered before anything
    // is painted, so a missing one stops the run here instead of showing up as odd letter sizes
    // later.
    QVERIFY(QFontDatabase::addApplicationFont(fonts + "LiberationSans-Regular.ttf") >= 0);
    QVERIFY(QFontDatabase::addApplicationFont(fonts + "LiberationSans-Bold.ttf") >= 0);
    QVERIFY(dir_.isValid());
    photograph_ = pictures::paintPhotograph();
    title_ = pictures::paintTitle();
    // Needs the temporary folder and the photograph, so it comes last.
    photographJpeg_ = encode(photograph_);
    QVERIFY(!photographJpeg_.isEmpty());
  }

  // --- writing and reading back ---

  void photographSurvivesRoundTrip() {
    const QImage decoded = decodeJpeg(photographJpeg_);
    // Comes before the comparison of samples, which relies on equal sizes; a null result from a
    // failed decode stops here too.
    QCOMPARE(decoded.size(), photograph_.size());
    const double difference = meanAbsoluteDifference(decoded, photograph_);
    qInfo("mean absolute difference after the round trip: %.2f levels", difference);
    QVERIFY2(difference < 5, qPrintable(QString::number(difference)));
  }

  void writerMakesBaselineJfif() {
    // The array needs its length spelled out because the header contains zero bytes, and the one
    // after JFIF is part of the check.
    QVERIFY(photographJpeg_.startsWith(QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11)));
    QList<uchar> frames;
    for (const Segment& s : headerSegments(photographJpeg_))
      if (isFrameMarker(s.marker)) frames.append(s.marker);
    QCOMPARE(frames, QList<uchar>{0xC0});  // one baseline frame, nothing progressive
    QCOMPARE(uchar(headerSegments(photographJpeg_).last().marker), uchar(0xDA));
  }

  void writerReportsFailure_data() {
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QString>("path");
    QTest::newRow("null image") << QImage() << dir_.filePath("null.jpg");
    QTest::newRow("missing folder") << photograph_ << dir_.filePath("no/such/folder/photo.jpg");
    // The folder exists but cannot be opened for writing as a file.
    QTest::newRow("path is a folder") << photograph_ << dir_.path();
  }
  void writerReportsFailure() {
    QFETCH(QImage, image);
    QFETCH(QString, path);
    QVERIFY(!writeJpeg(image, path, jpegQuality));
  }

  void decoderRefusesBrokenInput_data() {
    QTest::addColumn<QByteArray>("data");
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Encodes the photograph in memory as PNG: a valid picture, but in a format that decodeJpeg
    // must not accept.
    photograph_.save(&buffer, "PNG");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("random bytes") << randomBytes(4096, 7);
    QTest::newRow("start of image, then noise")
        << QByteArray("\xFF\xD8", 2) + randomBytes(4096, 11);
    QTest::newRow("cut after the header") << photographJpeg_.left(endOfScanHeader(photographJpeg_));
    QTest::newRow("cut mid-scan") << photographJpeg_.left(photographJpeg_.size() / 2);
    // Only the width is wrong here, since 176 is the photograph's real height.
    QTest::newRow("frame width 0") << withFrameSize(photographJpeg_, 0, 176);
    QTest::newRow("frame 65535 x 65535") << withFrameSize(photographJpeg_, 65535, 65535);
    QTest::newRow("frame 20000 wide") << withFrameSize(photographJpeg_, 20000, 176);
    QTest::newRow("png") << png;
    QTest::newRow("cmyk") << compressFlat(4, JCS_CMYK, 100);
  }
  void decoderRefusesBrokenInput() {
    QFETCH(QByteArray, data);
    QVERIFY(decodeJpeg(data).isNull());
  }

  void decoderSideLimit_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("decoded");
    // Built from the decoder's own constant, so the rows follow the limit if it changes: the limit
    // itself passes, one more on either side fails.
    QTest::newRow("widest allowed") << QSize(maxJpegSide, 8) << true;
    QTest::newRow("one wider") << QSize(maxJpegSide + 1, 8) << false;
    QTest::newRow("one taller") << QSize(8, maxJpegSide + 1) << false;
  }
  void decoderSideLimit() {
    QFETCH(QSize, size);
    QFETCH(bool, decoded);
    QImage flat(size, QImage::Format_RGB32);
    flat.fill(Qt::darkGreen);
    const QByteArray jpeg = encode(flat);
    // Shows that the oversized picture was really written, so a null result afterwards comes from
    // the decoder.
    QVERIFY(!jpeg.isEmpty());
    const QImage image = decodeJpeg(jpeg);
    QCOMPARE(!image.isNull(), decoded);
    if (decoded) QCOMPARE(image.size(), size);
  }

  void decoderShowsGreyscale() {
    const QImage grey = decodeJpeg(compressFlat(1, JCS_GRAYSCALE, 90));
    QCOMPARE(grey.size(), QSize(16, 16));
    // The sample comes from the middle of the 16 x 16 picture and may be off by two levels, as the
    // compression is lossy.
    QVERIFY(std::abs(qGray(grey.pixel(8, 8)) - 90) <= 2);
  }

  void loadReadsFileOrNothing() {
    const QString path = dir_.filePath(QStringLiteral("image1.jpg"));
    QVERIFY(writeJpeg(photograph_, path, jpegQuality));
    QCOMPARE(loadJpegResource(path).size(), photograph_.size());
    QVERIFY(loadJpegResource(dir_.filePath(QStringLiteral("missing.jpg"))).isNull());
  }

  // --- the photograph ---

  void photographRegions_data() {
    QTest::addColumn<QRect>("region");
    QTest::addColumn<Look>("look");
    QTest::newRow("top-left corner") << QRect(0, 0, 24, 24) << Look::Black;
    // Ends exactly at the last pixel of the 276 x 176 picture: 226 + 50 = 276 and 136 + 40 = 176.
    // Regions added here must stay within those bounds.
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
    // Built before the checks so that a failure prints the measured values, which is what one
    // needs to adjust a threshold.
    const QString seen =
        QString("rgb %1 %2 %3, spread %4").arg(s.red).arg(s.green).arg(s.blue).arg(s.spread);
    switch (look) {
      case Look::Black:
        QVERIFY2(s.brightness < 12, qPrintable(seen));
        break;
      case Look::Green:
        // Green must lead both other channels by more than 30 levels, so a merely bright or grey
        // area does not pass.
        QVERIFY2(s.green > s.red + 30 && s.green > s.blue + 30, qPrintable(seen));
        break;
      case Look::Pale:  // bright and soft: an out-of-focus leaf has no detail
        QVERIFY2(s.brightness > 150 && s.spread < 15, qPrintable(seen));
        break;
    }
  }

  void photographIsOpaqueAndRepeatable() {
    QVERIFY(!photograph_.hasAlphaChannel());
    // Painting again must give identical pixels, so any randomness in the painter has to start
    // from a fixed state.
    QCOMPARE(pictures::paintPhotograph(), photograph_);
  }

  // --- the title ---

  void titleIsClearOrOpaque() {
    QCOMPARE(title_.size(), QSize(434, 33));
    // The last column is 434 - 1 = 433 and the last row 33 - 1 = 32. A clear corner shows that the
    // background was left unpainted.
    for (const QPoint corner : {QPoint(0, 0), QPoint(433, 0), QPoint(0, 32), QPoint(433, 32)})
      QCOMPARE(qAlpha(title_.pixel(corner)), 0);
    // The GIF keeps one see-through colour, so partial alpha would be lost.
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
        // A default QRect is empty, and uniting it with the first pixel gives just that pixel, so
        // the boxes need no special start. This one also takes in the halo and shadow, while the
        // next holds letters only.
        if (qAlpha(title_.pixel(x, y))) opaque |= QRect(x, y, 1, 1);
        if (isLetterBlue(title_.pixel(x, y))) letters |= QRect(x, y, 1, 1);
      }
    // Leaves at least four clear columns on each side: 0 to 3 on the left and 430 to 433 on the
    // right.
    QVERIFY2(opaque.left() >= 4 && opaque.right() <= 429,
             qPrintable(QString::number(opaque.left()) + " " + QString::number(opaque.right())));
    QVERIFY2(letters.width() > 350, qPrintable(QString::number(letters.width())));
    // The first letter is the capital О.
    int top = -1, bottom = -1;
    // Looks only at the first eight columns of the letters, to measure the first capital and not
    // its neighbours.
    for (int y = 0; y < title_.height(); ++y)
      for (int x = letters.left(); x < letters.left() + 8; ++x)
        if (isLetterBlue(title_.pixel(x, y))) {
          // Rows are visited from top to bottom, so the first hit fixes the top and each later one
          // moves the bottom down.
          if (top < 0) top = y;
          bottom = y;
        }
    // Both rows count, hence the + 1: blue from row 8 to row 24 is 17 pixels high.
    const int capital = bottom - top + 1;
    QVERIFY2(capital >= 16 && capital <= 19, qPrintable(QString::number(capital)));
  }

  void titleBevelIsLitFromAbove() {
    double topEdge = 0, bottomEdge = 0;
    int tops = 0, bottoms = 0;
    // Skips the first and last rows so that the pixels above and below can be read.
    for (int y = 1; y + 1 < title_.height(); ++y)
      for (int x = 0; x < title_.width(); ++x) {
        const QRgb p = title_.pixel(x, y);
        if (!isLetterBlue(p)) continue;
        // A letter pixel with no letter above it is a top edge. In a stroke one pixel high the
        // same pixel also counts as a bottom edge.
        if (!isLetterBlue(title_.pixel(x, y - 1))) {
          topEdge += qGray(p);
          ++tops;
        }
        if (!isLetterBlue(title_.pixel(x, y + 1))) {
          bottomEdge += qGray(p);
          ++bottoms;
        }
      }
    // Guards the divisions below against zero and makes sure that the averages rest on enough
    // pixels.
    QVERIFY(tops > 100 && bottoms > 100);
    // The top edges must be more than 20 grey levels brighter on average, so a small chance
    // difference does not pass as a bevel.
    QVERIFY2(topEdge / tops > bottomEdge / bottoms + 20,
             qPrintable(QString("%1 vs %2").arg(topEdge / tops).arg(bottomEdge / bottoms)));
  }

  void titleShadowFallsLowerRightBehindHalo() {
    constexpr int offset = 3;
    int lowerRight = 0, upperLeft = 0;
    // Keeps three pixels free on every side, so the diagonal samples and the direct neighbours all
    // lie inside the image.
    for (int y = offset; y + offset < title_.height(); ++y)
      for (int x = offset; x + offset < title_.width(); ++x) {
        if (!isLetterBlue(title_.pixel(x, y))) continue;
        // The bool adds 0 or 1, so this counts the letter pixels with shadow three steps down and
        // to the right; the next line does the same up and to the left.
        lowerRight += isShadowGrey(title_.pixel(x + offset, y + offset));
        upperLeft += isShadowGrey(title_.pixel(x - offset, y - offset));
        // The white halo keeps the shadow off the letters.
        for (const QPoint n :
             {QPoint(x + 1, y), QPoint(x - 1, y), QPoint(x, y + 1), QPoint(x, y - 1)})
          QVERIFY2(!isShadowGrey(title_.pixel(n)),
                   qPrintable(QString("%1,%2").arg(n.x()).arg(n.y())));
      }
    // Some grey at the upper left is normal, since the shadow of one stroke can lie beside
    // another. With 300 hits at the lower right, 74 at the upper left still pass and 75 do not.
    QVERIFY2(lowerRight > 200 && lowerRight > 4 * upperLeft,
             qPrintable(QString("lower right %1, upper left %2").arg(lowerRight).arg(upperLeft)));
  }

  // --- higher scales ---

  void scaleTwoDoublesSize_data() {
    QTest::addColumn<Painter>("paint");
    QTest::addColumn<QSize>("size");
    // The cast makes the value's type match the column. A call through such a pointer must pass
    // the scale, because default arguments are not part of a function pointer's type.
    QTest::newRow("photograph") << Painter(&pictures::paintPhotograph) << QSize(276, 176);
    QTest::newRow("title") << Painter(&pictures::paintTitle) << QSize(434, 33);
  }
  void scaleTwoDoublesSize() {
    QFETCH(Painter, paint);
    QFETCH(QSize, size);
    QCOMPARE(paint(2).size(), size * 2);
  }

  void photographLooksTheSameAtScaleTwo() {
    // Scaled back to the normal size first, as the comparison needs pictures of equal size.
    const QImage reduced = pictures::paintPhotograph(2).scaled(
        photograph_.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double difference = meanAbsoluteDifference(reduced, photograph_);
    // Slightly looser than the round trip's limit of 5, since smoothing a finer drawing does not
    // reproduce the small one exactly.
    QVERIFY2(difference < 6, qPrintable(QString::number(difference)));
  }

  void titleLettersScaleTogether() {
    // Gives the smallest rectangle around all letter-blue pixels, or an empty one if there are
    // none.
    const auto letterBox = [](const QImage& image) {
      QRect box;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          if (isLetterBlue(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
      return box;
    };
    const QRect single = letterBox(title_), twice = letterBox(pictures::paintTitle(2));
    // Doubles the corner and the size, not the right and bottom edges, which are inclusive. A box
    // from 5 with width 400 ends at 404; doubled, it starts at 10 and ends at 809, not 808.
    const QRect expected(single.topLeft() * 2, single.size() * 2);
    // Checks each edge on its own, so letters that are shifted or stretched are caught even if the
    // box's area is about right.
    for (const auto& [got, want] : {std::pair{twice.left(), expected.left()},
                                    {twice.top(), expected.top()},
                                    {twice.right(), expected.right()},
                                    {twice.bottom(), expected.bottom()}})
      QVERIFY2(std::abs(got - want) <= 3, qPrintable(QString("%1 vs %2").arg(got).arg(want)));
  }
};

// Creates an application object before the tests run, which QFontDatabase and text painting need.
QTEST_MAIN(TitlePicturesTest)
#include "tst_title_pictures.moc"
