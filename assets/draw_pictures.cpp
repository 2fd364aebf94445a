// SPDX-License-Identifier: GPL-3.0-or-later
// draw_pictures <output-dir> <font-dir>: draws the window's pictures into <output-dir> at the
// build, with the fonts found in <font-dir>. The same sources give the same bytes every run.
#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

#include "embedded_fonts.h"
#include "gif_writer.h"
#include "jpeg_codec.h"
#include "painter_support.h"
#include "pictures.h"

namespace {

constexpr int kJpegQuality = 90;

enum class Format { Jpeg, Gif };

struct Output {
  const char* file;
  QImage (*paint)(int scale);
  Format format;
};

const Output kOutputs[] = {
    {"image1.jpg", pictures::paintPhotograph, Format::Jpeg},
    {"image2.gif", pictures::paintTitle, Format::Gif},
    {"image3.gif", pictures::paintPsychrometer, Format::Gif},
    {"column.gif", pictures::paintColumn, Format::Gif},
    {"image4.gif", pictures::paintResultsHeader, Format::Gif},
    {"image5.gif", pictures::paintHumidityTable, Format::Gif},
};

bool writePicture(const Output& output, const QDir& folder) {
  const QImage picture = output.paint(1);
  const QString path = folder.filePath(QString::fromLatin1(output.file));
  return output.format == Format::Jpeg ? writeJpeg(picture, path, kJpegQuality)
                                       : gif::write(picture, path);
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
    std::fprintf(stderr, "draw_pictures: cannot load the %s fonts from %s\n",
                 embedded_fonts::kFamily, argv[2]);
    return 1;
  }
  if (!folder.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "draw_pictures: cannot create %s\n", argv[1]);
    return 1;
  }
  for (const Output& output : kOutputs) {
    if (!writePicture(output, folder)) {
      std::fprintf(stderr, "draw_pictures: cannot write %s into %s\n", output.file, argv[1]);
      return 1;
    }
  }
  return 0;
}
