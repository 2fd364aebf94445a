// SPDX-License-Identifier: GPL-3.0-or-later
// draw_icon <hicolor-dir> <icon-name> [<window-icon-file>]: writes the application icon into an
// icon theme tree, <size>x<size>/apps/<icon-name>.png for every installed size and
// scalable/apps/<icon-name>.svg, and the same sizes as the window offers them to the window
// system into <window-icon-file>, all from the one painter.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>

#include "paint_icon.h"
#include "window_icon_pixels.h"

namespace {

bool makeFolder(const QDir& theme, const QString& name) {
  if (theme.mkpath(name)) return true;
  std::fprintf(stderr, "draw_icon: cannot create %s\n", qPrintable(theme.filePath(name)));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // No display is needed, and none may change what is drawn.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: draw_icon <hicolor-dir> <icon-name> [<window-icon-file>]\n");
    return 2;
  }
  const QDir theme(QString::fromLocal8Bit(argv[1]));
  const QString name = QString::fromLocal8Bit(argv[2]);

  for (const int side : assets::kIconSizes) {
    const QString folder = QStringLiteral("%1x%1/apps").arg(side);
    if (!makeFolder(theme, folder)) return 1;
    const QString path = theme.filePath(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    if (!assets::paintIcon(side).save(path, "PNG")) {
      std::fprintf(stderr, "draw_icon: cannot write %s\n", qPrintable(path));
      return 1;
    }
  }

  if (argc == 4) {
    QFile pixels(QString::fromLocal8Bit(argv[3]));
    const QByteArray laidOut = assets::paintWindowIconPixels();
    if (!pixels.open(QIODevice::WriteOnly) || pixels.write(laidOut) != laidOut.size() ||
        !pixels.flush()) {
      std::fprintf(stderr, "draw_icon: cannot write %s\n", argv[3]);
      return 1;
    }
  }

  if (!makeFolder(theme, QStringLiteral("scalable/apps"))) return 1;
  const QString svgPath =
      theme.filePath(QStringLiteral("scalable/apps/") + name + QStringLiteral(".svg"));
  constexpr int kSvgSide = 64;
  QSvgGenerator svg;
  svg.setFileName(svgPath);
  svg.setSize(QSize(kSvgSide, kSvgSide));
  svg.setViewBox(QRect(0, 0, kSvgSide, kSvgSide));
  svg.setTitle(QStringLiteral("Psychrometer"));
  svg.setDescription(QStringLiteral("A dry and a wet thermometer"));
  QPainter painter;
  if (!painter.begin(&svg)) {
    std::fprintf(stderr, "draw_icon: cannot write %s\n", qPrintable(svgPath));
    return 1;
  }
  assets::paintIcon(painter, kSvgSide);
  if (!painter.end()) {
    std::fprintf(stderr, "draw_icon: cannot write %s\n", qPrintable(svgPath));
    return 1;
  }
  return 0;
}
