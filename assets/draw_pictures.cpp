// SPDX-License-Identifier: GPL-3.0-or-later
// draw_pictures <output-dir> <font-dir>: draws the title page's pictures into <output-dir> at the
// build, with the fonts found in <font-dir>: the photograph as a JPEG large enough for the
// densest screens, which the window decodes at the size it needs, and as one of exactly its
// described size, from the same painting; the title as PNGs at whole scales. The other pictures
// are drawn at run time, at the screen's own ratio. The same sources give the same bytes every
// run.
#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

#include "jpeg_codec.h"
#include "painter_support.h"
#include "pictures.h"

namespace {

constexpr int kJpegQuality = 90;
// The copy at the described size keeps colour at every pixel and this quality, so it stays as
// close to the painting as the large one reduced by the decoder (a mean error of about one colour
// level) at a fifth of the decoding.
constexpr int kDescribedSizeQuality = 98;

// Each pixel the mean of the `factor` x `factor` pixels it stands for.
QImage averagedDown(const QImage& large, int factor) {
  const QImage rgb = large.convertToFormat(QImage::Format_RGB888);
  QImage small(rgb.width() / factor, rgb.height() / factor, QImage::Format_RGB888);
  const int count = factor * factor;
  for (int y = 0; y < small.height(); ++y) {
    uchar* out = small.scanLine(y);
    for (int x = 0; x < small.width(); ++x)
      for (int channel = 0; channel < 3; ++channel) {
        int sum = 0;
        for (int dy = 0; dy < factor; ++dy) {
          const uchar* in = rgb.constScanLine(y * factor + dy) + x * factor * 3 + channel;
          for (int dx = 0; dx < factor; ++dx) sum += in[dx * 3];
        }
        out[x * 3 + channel] = uchar((sum + count / 2) / count);
      }
  }
  return small;
}

}  // namespace

int main(int argc, char** argv) {
  // No display is needed, and none may change what is drawn.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);

  if (argc != 3) {
    std::fprintf(stderr, "usage: draw_pictures <output-dir> <font-dir>\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  const QString fonts = QString::fromLocal8Bit(argv[2]);
  if (!pictures::loadFonts(fonts)) {
    std::fprintf(stderr, "draw_pictures: cannot load the Liberation Sans fonts from %s\n", argv[2]);
    return 1;
  }
  if (!folder.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "draw_pictures: cannot create %s\n", argv[1]);
    return 1;
  }
  const QImage photograph = pictures::paintPhotograph(pictures::kPhotographScale);
  if (!writeJpeg(photograph, folder.filePath(QStringLiteral("image1.jpg")), kJpegQuality)) {
    std::fprintf(stderr, "draw_pictures: cannot write image1.jpg into %s\n", argv[1]);
    return 1;
  }
  // At the described size the window decodes this one whole instead of the large one reduced.
  if (!writeJpeg(averagedDown(photograph, pictures::kPhotographScale),
                 folder.filePath(QStringLiteral("image1@1x.jpg")), kDescribedSizeQuality,
                 JpegColour::Full)) {
    std::fprintf(stderr, "draw_pictures: cannot write image1@1x.jpg into %s\n", argv[1]);
    return 1;
  }
  // The title takes too long to draw at start-up, so it ships drawn at each whole scale, as
  // PNG, which keeps its see-through edges.
  for (int scale = 1; scale <= pictures::kTitleScales; ++scale) {
    const QString name = QStringLiteral("title@%1x.png").arg(scale);
    if (!pictures::paintTitle(scale).save(folder.filePath(name), "PNG")) {
      std::fprintf(stderr, "draw_pictures: cannot write %s into %s\n", qPrintable(name), argv[1]);
      return 1;
    }
  }
  return 0;
}
