// SPDX-License-Identifier: GPL-3.0-or-later
// The JPEG codec: what the writer makes, how the reader treats every broken or unexpected input,
// and the photograph's round trip through both.
#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "jpeg_codec.h"
#include "picture_difference.h"
#include "pictures.h"

namespace {

constexpr int kJpegQuality = 92;

// One marker segment of a JPEG header: its marker byte and where its FF starts.
struct Segment {
  uchar marker;
  // Counted from the start of the whole file. The two length bytes sit at offset + 2 and the
  // payload begins at offset + 4.
  qsizetype offset;
};

// The segments from just after SOI up to and including the first scan header.
QList<Segment> headerSegments(const QByteArray& jpeg) {
  QList<Segment> segments;
  // Skips the two bytes of SOI, which has no length field.
  qsizetype pos = 2;
  // The four bytes needed are the FF, the marker and the length. Checking for them first keeps the
  // reads below inside the array, and anything other than FF ends the walk.
  while (pos + 4 <= jpeg.size() && uchar(jpeg[pos]) == 0xFF) {
    const uchar marker = uchar(jpeg[pos + 1]);
    segments.append({marker, pos});
    // Entropy-coded data follows the scan header, so there is no next segment to step to by
    // length.
    if (marker == 0xDA) break;
    // The stored length is big-endian and counts its own two bytes but not the marker's two. An
    // APP0 at 2 with length 00 10 leads to 2 + 2 + 16 = 20.
    pos += 2 + (uchar(jpeg[pos + 2]) << 8 | uchar(jpeg[pos + 3]));
  }
  return segments;
}

bool isFrameMarker(uchar marker) {
  // C4, C8 and CC lie in the same range but are not frame headers: they define Huffman tables, are
  // reserved, and define arithmetic coding conditioning.
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Gives the position of the first byte of scan data. The input must have a scan header, since the
// last segment found is taken to be it.
qsizetype endOfScanHeader(const QByteArray& jpeg) {
  const Segment sos = headerSegments(jpeg).last();
  return sos.offset + 2 + (uchar(jpeg[sos.offset + 2]) << 8 | uchar(jpeg[sos.offset + 3]));
}

// Works on its own copy, so the caller's bytes stay intact. Only the declared size changes; the
// scan data still describes the old picture.
QByteArray withFrameSize(QByteArray jpeg, int width, int height) {
  for (const Segment& s : headerSegments(jpeg))
    if (s.marker == 0xC0) {
      // After the marker, the length and one precision byte come height and then width, high byte
      // first. A width of 20000 is 0x4E20 and is stored as 4E 20.
      jpeg[s.offset + 5] = char(height >> 8);
      jpeg[s.offset + 6] = char(height & 0xFF);
      jpeg[s.offset + 7] = char(width >> 8);
      jpeg[s.offset + 8] = char(width & 0xFF);
    }
  return jpeg;
}

// The fixed seed makes the same bytes on each run, so a failure can be repeated.
QByteArray randomBytes(int count, quint32 seed) {
  QRandomGenerator random(seed);
  QByteArray bytes(count, Qt::Uninitialized);
  for (char& b : bytes) b = char(random.bounded(256));
  return bytes;
}

// A flat picture in a colour space our writer never produces, compressed by libjpeg itself.
QByteArray compressFlat(int components, J_COLOR_SPACE space, uchar sample) {
  constexpr int kSide = 16;
  jpeg_compress_struct info{};
  jpeg_error_mgr errors;
  // The error handler must be in place before jpeg_create_compress, which may already report
  // errors through it.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer and size 0, libjpeg allocates the output itself. Both variables must stay
  // alive until compression finishes, when their final values are stored.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = kSide;
  info.image_height = kSide;
  info.input_components = components;
  info.in_color_space = space;
  // Reads in_color_space, so it must come after the input fields; jpeg_set_colorspace then fixes
  // the colour space stored in the file.
  jpeg_set_defaults(&info);
  jpeg_set_colorspace(&info, space);
  jpeg_start_compress(&info, TRUE);
  // One row serves for each scanline because the picture is flat; CMYK needs 16 * 4 = 64 bytes.
  QByteArray row(kSide * components, char(sample));
  JSAMPROW rowPointer = reinterpret_cast<JSAMPROW>(row.data());
  while (info.next_scanline < info.image_height) jpeg_write_scanlines(&info, &rowPointer, 1);
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
  // Destroying the compressor does not release the memory destination's buffer, so it is freed
  // here, after the copy.
  std::free(buffer);
  return bytes;
}

}  // namespace

// Qt Test calls initTestCase first, which paints and encodes one photograph. The later tests and
// their data functions use it as a good picture, or damage copies of its bytes.
class JpegCodecTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QImage photograph_;
  QByteArray photographJpeg_;

  // Goes through a real file because writeJpeg takes a path. Each call reuses the same file name,
  // and an empty array means that writing or reopening failed.
  QByteArray encode(const QImage& image) {
    const QString path = dir_.filePath(QStringLiteral("encoded.jpg"));
    if (!writeJpeg(image, path, kJpegQuality)) return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    photograph_ = pictures::paintPhotograph();
    photographJpeg_ = encode(photograph_);
    QVERIFY(!photographJpeg_.isEmpty());
  }

  void photographSurvivesRoundTrip() {
    const QImage decoded = decodeJpeg(photographJpeg_);
    QCOMPARE(decoded.size(), photograph_.size());
    const double difference = meanAbsoluteDifference(decoded, photograph_);
    qInfo("mean absolute difference after the round trip: %.2f levels", difference);
    QVERIFY2(difference < 5, qPrintable(QString::number(difference)));
  }

  void writerMakesBaselineJfif() {
    // The explicit length 11 is needed because the bytes contain zeros, at which a plain C string
    // would end: SOI 2, marker 2, length 2, JFIF 4 and its zero 1.
    QVERIFY(photographJpeg_.startsWith(QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11)));
    QList<uchar> frames;
    for (const Segment& s : headerSegments(photographJpeg_))
      if (isFrameMarker(s.marker)) frames.append(s.marker);
    QCOMPARE(frames, QList<uchar>{0xC0});  // one baseline frame, nothing progressive
    // Ending on the scan header shows that the walk passed through the whole header, so the frame
    // list above is complete up to the scan.
    QCOMPARE(uchar(headerSegments(photographJpeg_).last().marker), uchar(0xDA));
  }

  void writerReportsFailure_data() {
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QString>("path");
    QTest::newRow("null image") << QImage() << dir_.filePath("null.jpg");
    QTest::newRow("missing folder") << photograph_ << dir_.filePath("no/such/folder/photo.jpg");
    QTest::newRow("path is a folder") << photograph_ << dir_.path();
  }
  void writerReportsFailure() {
    QFETCH(QImage, image);
    QFETCH(QString, path);
    QVERIFY(!writeJpeg(image, path, kJpegQuality));
  }

  void decoderRefusesBrokenInput_data() {
    QTest::addColumn<QByteArray>("data");
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    photograph_.save(&buffer, "PNG");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("random bytes") << randomBytes(4096, 7);
    QTest::newRow("start of image, then noise")
        << QByteArray("\xFF\xD8", 2) + randomBytes(4096, 11);
    // Headers stay whole but no scan data follows, unlike the next row, where the data stops
    // partway.
    QTest::newRow("cut after the header") << photographJpeg_.left(endOfScanHeader(photographJpeg_));
    QTest::newRow("cut mid-scan") << photographJpeg_.left(photographJpeg_.size() / 2);
    QTest::newRow("frame width 0") << withFrameSize(photographJpeg_, 0, 176);
    QTest::newRow("frame 65535 x 65535") << withFrameSize(photographJpeg_, 65535, 65535);
    // Above the 16384 side limit, yet far from the 16-bit maximum tried in the row before.
    QTest::newRow("frame 20000 wide") << withFrameSize(photographJpeg_, 20000, 176);
    QTest::newRow("png") << png;
    // A well-formed file, refused for its four-component colour space and not for damage.
    QTest::newRow("cmyk") << compressFlat(4, JCS_CMYK, 100);
  }
  void decoderRefusesBrokenInput() {
    QFETCH(QByteArray, data);
    QVERIFY(decodeJpeg(data).isNull());
  }

  void decoderSideLimit_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("decoded");
    // The limit is inclusive and applies to each side separately. The other side is only 8, so the
    // total pixel count stays small.
    QTest::newRow("widest allowed") << QSize(16384, 8) << true;
    QTest::newRow("one wider") << QSize(16385, 8) << false;
    QTest::newRow("one taller") << QSize(8, 16385) << false;
  }
  void decoderSideLimit() {
    QFETCH(QSize, size);
    QFETCH(bool, decoded);
    QImage flat(size, QImage::Format_RGB32);
    flat.fill(Qt::darkGreen);
    const QByteArray jpeg = encode(flat);
    // The writer must accept sides beyond the decoder's limit; otherwise a null picture below
    // would say nothing about the decoder.
    QVERIFY(!jpeg.isEmpty());
    const QImage image = decodeJpeg(jpeg);
    QCOMPARE(!image.isNull(), decoded);
    if (decoded) QCOMPARE(image.size(), size);
  }

  void decoderShowsGreyscale() {
    const QImage grey = decodeJpeg(compressFlat(1, JCS_GRAYSCALE, 90));
    QCOMPARE(grey.size(), QSize(16, 16));
    // Two levels of slack cover lossy compression of the flat value 90.
    QVERIFY(std::abs(qGray(grey.pixel(8, 8)) - 90) <= 2);
  }

  void loadReadsFileOrNothing() {
    const QString path = dir_.filePath(QStringLiteral("image1.jpg"));
    QVERIFY(writeJpeg(photograph_, path, kJpegQuality));
    QCOMPARE(loadJpegResource(path).size(), photograph_.size());
    QVERIFY(loadJpegResource(dir_.filePath(QStringLiteral("missing.jpg"))).isNull());
  }
};

QTEST_MAIN(JpegCodecTest)
#include "tst_jpeg_codec.moc"
