// SPDX-License-Identifier: GPL-3.0-or-later
#include "paint_icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <initializer_list>

namespace assets {

namespace {

// Drawn on a 64 × 64 grid and scaled.
constexpr double kGrid = 64;

const QColor kBoard(26, 124, 122);
const QColor kBoardLight(88, 170, 166);
const QColor kBoardEdge(8, 66, 66);
const QColor kGlassEdge(70, 82, 92);
const QColor kLiquid(200, 16, 16);
const QColor kLiquidEdge(110, 0, 0);
const QColor kWick(150, 196, 236);
const QColor kWater(60, 130, 214);
const QColor kMark(232, 240, 240);

struct Thermometer {
  double centreX;
  double liquidTop;
};

// Fills and outlines the outline of several overlapping shapes as one: each is drawn with a pen
// twice the width, then all are filled again over the lines that fall inside the others. (Path
// union would flatten the curves into a few straight pieces at this grid's size.)
void drawMerged(QPainter& painter, std::initializer_list<QPainterPath> shapes, const QColor& fill,
                const QColor& edge, double outline) {
  painter.setPen(QPen(edge, 2 * outline));
  painter.setBrush(fill);
  for (const QPainterPath& shape : shapes) painter.drawPath(shape);
  painter.setPen(Qt::NoPen);
  for (const QPainterPath& shape : shapes) painter.drawPath(shape);
}

QPainterPath rect(const QRectF& area, double radius = 0) {
  QPainterPath path;
  path.addRoundedRect(area, radius, radius);
  return path;
}

QPainterPath circle(QPointF centre, double radius) {
  QPainterPath path;
  path.addEllipse(centre, radius, radius);
  return path;
}

void drawThermometer(QPainter& painter, const Thermometer& thermometer, double outline) {
  const double x = thermometer.centreX;
  drawMerged(painter, {rect(QRectF(x - 3.5, 6, 7, 38), 3.5), circle(QPointF(x, 44), 5.5)},
             QColor(250, 252, 252), kGlassEdge, outline);
  drawMerged(painter,
             {rect(QRectF(x - 1.5, thermometer.liquidTop, 3, 44 - thermometer.liquidTop)),
              circle(QPointF(x, 44), 3.8)},
             kLiquid, kLiquidEdge, outline * 0.6);
}

}  // namespace

void paintIcon(QPainter& painter, double side) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(side / kGrid, side / kGrid);
  // Outlines stay about a pixel wide at every size.
  const double outline = std::max(1.0, kGrid / side);

  QLinearGradient wood(0, 0, kGrid, 0);
  wood.setColorAt(0, kBoardLight);
  wood.setColorAt(0.45, kBoard);
  wood.setColorAt(1, kBoardEdge);
  painter.setPen(QPen(kBoardEdge, outline));
  painter.setBrush(wood);
  painter.drawRoundedRect(QRectF(8, 1.5, 48, 61), 6, 6);

  // The scale between the tubes; below 32 pixels it would only blur.
  if (side >= 32) {
    painter.setPen(QPen(kMark, outline));
    for (int mark = 0; mark < 8; ++mark) {
      // Half-way lines stay one pixel wide at 64 pixels.
      const double y = 10.5 + mark * 4;
      const double half = mark % 2 == 0 ? 4 : 2.5;
      painter.drawLine(QPointF(32 - half, y), QPointF(32 + half, y));
    }
  }

  // The dry thermometer reads higher than the wet one, which evaporation cools.
  drawThermometer(painter, {20, 14}, outline);
  drawThermometer(painter, {44, 26}, outline);

  // The cup of water under the wet bulb, and the wick from the bulb down into it.
  const QRectF cup(35, 51, 18, 9.5);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kWater);
  painter.drawRect(QRectF(cup.left(), cup.top() + 3, cup.width(), cup.height() - 3));
  painter.setPen(QPen(kGlassEdge, outline));
  painter.setBrush(Qt::NoBrush);
  QPainterPath rim;
  rim.moveTo(cup.topLeft());
  rim.lineTo(cup.bottomLeft());
  rim.lineTo(cup.bottomRight());
  rim.lineTo(cup.topRight());
  painter.drawPath(rim);

  drawMerged(painter, {circle(QPointF(44, 44), 6.2), rect(QRectF(41.5, 44, 5, 14))}, kWick,
             kWick.darker(150), outline * 0.8);
  painter.restore();
}

QImage paintIcon(int side) {
  QImage icon(side, side, QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::transparent);
  QPainter painter(&icon);
  paintIcon(painter, side);
  painter.end();
  return icon;
}

}  // namespace assets
