// SPDX-License-Identifier: GPL-3.0-or-later
#include "painter_support.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "embedded_fonts.h"
#include "psychrometer_picture_geometry.h"

namespace pictures {

namespace {

using psychrometer_picture::kColumnBandWidth;
using psychrometer_picture::kColumnWidth;
using psychrometer_picture::kDry;

// Both tubes hold the column at the same offset, so the dry one stands for both.
constexpr int kTubeWidth = kDry.tubeWidth();
constexpr int kColumnInTube = kDry.laneLeft - kDry.tubeLeft;
constexpr int kBandInColumn = (kColumnWidth - kColumnBandWidth) / 2;

struct Anchor {
  int offset;
  int red, green, blue;
};

// Lit from the upper left: dark rims, a bright streak left of the bore, shade to the right.
constexpr std::array kGlassAnchors = {
    Anchor{0, 92, 104, 114},   Anchor{1, 146, 160, 170},  Anchor{3, 226, 235, 241},
    Anchor{4, 248, 252, 255},  Anchor{6, 248, 252, 255},  Anchor{8, 226, 236, 242},
    Anchor{17, 212, 224, 232}, Anchor{23, 196, 209, 218}, Anchor{25, 146, 160, 170},
    Anchor{26, 92, 104, 114},
};

// The bore's walls show as faint lines in the empty glass.
constexpr int kBoreWallLeft = kColumnInTube + kBandInColumn - 1;
constexpr int kBoreWallRight = kBoreWallLeft + kColumnBandWidth + 1;
constexpr int kBoreWallDarkening = 18;

// The liquid is a thin cylinder too: dark edges and a highlight on the lit side.
constexpr std::array<QRgb, kColumnBandWidth> kLiquid = {
    qRgb(128, 0, 0),   qRgb(176, 6, 6),   qRgb(214, 40, 34), qRgb(236, 86, 74), qRgb(222, 34, 28),
    qRgb(208, 18, 18), qRgb(200, 14, 14), qRgb(188, 10, 10), qRgb(166, 4, 4),   qRgb(126, 0, 0),
};

int interpolate(int from, int to, int step, int steps) {
  return from + static_cast<int>(std::lround(double(to - from) * step / steps));
}

// The device pixel edge nearest to `position`, halves rounded up. Two pictures reach the same
// edge through different sums (a column and the liquid drawn below it in the psychrometer), and
// at ratios that are not whole binary fractions such a half may come out a hair either side of
// it; the bias makes both round it alike, far below any true fraction of a pixel.
int nearestEdge(double position) { return int(std::lround(position + 1e-7)); }

}  // namespace

bool loadFonts(const QString& directory) {
  const QDir folder(directory);
  for (const char* file : embedded_fonts::kFiles) {
    if (QFontDatabase::addApplicationFont(folder.filePath(QString::fromLatin1(file))) < 0)
      return false;
  }
  return true;
}

QFont pictureFont(int pixelSize, bool bold) {
  QFont font(QString::fromLatin1(embedded_fonts::kFamily));
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

void drawTextCentredAt(QPainter& painter, QPointF centre, const QString& text) {
  const QFontMetricsF metrics(painter.font());
  const QPointF baseline(centre.x() - metrics.horizontalAdvance(text) / 2,
                         centre.y() + metrics.capHeight() / 2);
  painter.drawText(baseline, text);
}

QImage newPicture(QSize size, const Raster& raster, QColor background, QImage::Format format) {
  // A picture drawn a fraction of a pixel in ends that much further on: its last rule lands on the
  // pixel past its unshifted size, and would be cut off.
  auto extent = [](int pixels, double scale, double shift) {
    return std::max(nearestEdge(pixels * scale), nearestEdge(pixels * scale + shift));
  };
  QImage picture(extent(size.width(), raster.ratio * raster.squeeze, raster.phase.x()),
                 extent(size.height(), raster.ratio, raster.phase.y()), format);
  picture.fill(background);
  return picture;
}

void beginPicture(QPainter& painter, QImage& picture, const Raster& raster) {
  painter.begin(&picture);
  painter.translate(raster.phase);
  painter.scale(raster.ratio * raster.squeeze, raster.ratio);
}

void fillCrisp(QPainter& painter, const QRect& area, const QColor& colour) {
  constexpr int kThinPixels = 2;
  const QTransform to = painter.worldTransform();
  if (to.isRotating()) return painter.fillRect(area, colour);
  auto span = [](int start, int length, double scale, double offset) {
    const int end = nearestEdge((start + length) * scale + offset);
    const int begin = length <= kThinPixels ? end - std::max(1, nearestEdge(length * scale))
                                            : nearestEdge(start * scale + offset);
    return std::pair(begin, end - begin);
  };
  const auto [x, width] = span(area.x(), area.width(), to.m11(), to.dx());
  const auto [y, height] = span(area.y(), area.height(), to.m22(), to.dy());
  painter.save();
  painter.resetTransform();
  painter.fillRect(QRect(x, y, width, height), colour);
  painter.restore();
}

void outlineCrisp(QPainter& painter, const QRect& area, const QColor& colour) {
  fillCrisp(painter, QRect(area.left(), area.top(), area.width(), 1), colour);
  fillCrisp(painter, QRect(area.left(), area.bottom(), area.width(), 1), colour);
  fillCrisp(painter, QRect(area.left(), area.top(), 1, area.height()), colour);
  fillCrisp(painter, QRect(area.right(), area.top(), 1, area.height()), colour);
}

QRgb tubeGlassColour(int offset) {
  Q_ASSERT(offset >= 0 && offset < kTubeWidth);
  std::size_t next = 1;
  while (kGlassAnchors[next].offset < offset) ++next;
  const Anchor& a = kGlassAnchors[next - 1];
  const Anchor& b = kGlassAnchors[next];
  const int steps = b.offset - a.offset;
  const int step = offset - a.offset;
  int red = interpolate(a.red, b.red, step, steps);
  int green = interpolate(a.green, b.green, step, steps);
  int blue = interpolate(a.blue, b.blue, step, steps);
  if (offset == kBoreWallLeft || offset == kBoreWallRight) {
    red -= kBoreWallDarkening;
    green -= kBoreWallDarkening;
    blue -= kBoreWallDarkening;
  }
  return qRgb(red, green, blue);
}

QRgb columnColour(int x) {
  Q_ASSERT(x >= 0 && x < kColumnWidth);
  const bool liquid = x >= kBandInColumn && x < kBandInColumn + kColumnBandWidth;
  if (liquid) return kLiquid[static_cast<std::size_t>(x - kBandInColumn)];
  return tubeGlassColour(kColumnInTube + x);
}

}  // namespace pictures
