// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "painter_support.h"
#include "pictures.h"
#include "psychrometer_picture_geometry.h"

namespace pictures {

namespace {

using namespace psychrometer_picture;
using geometry::kHighestDegree;
using geometry::kPixelsPerDegree;
using geometry::kStepPixels;
using geometry::markRow;

// Layout, in task-page pixels like the geometry it is built around.
constexpr QRect kPicture(kPsychrometerLeft, kPsychrometerTop, kPsychrometerWidth,
                         kPsychrometerHeight);
// The page's title reaches a few rows into the picture; the card starts below its descenders.
constexpr int kTitleClearance = 4;
// Only the top edge moves, so the card is 4 pixels shorter than the picture and the rows above it
// stay transparent.
constexpr QRect kCard = kPicture.adjusted(0, kTitleClearance, 0, 0);
// The inset leaves a 6-pixel teal frame of the card showing round the panel.
constexpr QRect kPanel = kCard.adjusted(6, 6, -6, -6);
constexpr int kBevel = 2;
constexpr int kHeadingRow = 58;
constexpr int kLabelRow = 98;
constexpr int kTubeTop = 112;
constexpr int kRingHeight = 12;
constexpr int kTopRingTop = 164;
constexpr QRect kScalePlate(24, 184, 216, 424);
constexpr int kUnitRow = 199;  // "°C" over the numbers
// The ring starts on the row right after the liquid's last one, so no strip of empty glass shows
// between them.
constexpr int kLowerRingTop = kLiquidBottom + 1;
// The ring is 12 pixels high and starts 5 above the bulb, so it hides the bulb's first 7 rows.
constexpr int kBulbTop = kLowerRingTop + 5;
constexpr QRect kBase(20, 712, 224, 30);  // the white strip the bulbs stand on

// The literal rows here must agree with the shared geometry; a change that makes parts collide
// stops the build. QRect::bottom() is the last row inside, so the plate covers rows 184 to 607 and
// the base 712 to 741.
static_assert(kTopRingTop + kRingHeight < kScalePlate.top());
static_assert(kScalePlate.top() < kFirstShortMarkRow - 12);
static_assert(kScalePlate.bottom() > kLastShortMarkRow + 12);
static_assert(kScalePlate.bottom() < kLowerRingTop);
static_assert(kBase.bottom() < kPanel.bottom() - kBevel);

const QColor kTeal(26, 124, 122);
const QColor kTealEdge(8, 66, 66);
const QColor kTealLight(88, 170, 166);
const QColor kPanelGrey(214, 218, 218);
const QColor kBevelLight(250, 252, 252);
const QColor kBevelDark(128, 136, 138);
const QColor kPlateWhite(252, 252, 248);
const QColor kPlateEdge(150, 156, 158);
const QColor kShadow(176, 182, 184);

void drawCard(QPainter& painter) {
  outlineCrisp(painter, kCard, kTealEdge);
  outlineCrisp(painter, kCard.adjusted(1, 1, -1, -1), kTealLight);
}

void drawPanel(QPainter& painter) {
  fillCrisp(painter, kPanel, kPanelGrey);
  for (int i = 0; i < kBevel; ++i) {
    // Each pass draws a one-pixel frame, one pixel further in. The dark sides come after the light
    // ones and so take the shared top-right and bottom-left corners.
    const QRect edge = kPanel.adjusted(i, i, -i, -i);
    fillCrisp(painter, QRect(edge.left(), edge.top(), edge.width(), 1), kBevelLight);
    fillCrisp(painter, QRect(edge.left(), edge.top(), 1, edge.height()), kBevelLight);
    fillCrisp(painter, QRect(edge.left(), edge.bottom(), edge.width(), 1), kBevelDark);
    fillCrisp(painter, QRect(edge.right(), edge.top(), 1, edge.height()), kBevelDark);
  }
}

// Draws a text centred at `centre` and lists it.
void drawText(QPainter& painter, QList<DrawnText>* drawn, QPointF centre, const QString& text) {
  drawTextCentredAt(painter, centre, text);
  // The centre is listed as passed in, in task-page pixels, without the painter's translation. A
  // null list means that the text is only drawn.
  if (drawn) drawn->append({{}, text, centre});
}

void drawHeadings(QPainter& painter, QList<DrawnText>* drawn) {
  painter.setPen(Qt::black);
  painter.setFont(pictureFont(11, true));
  // QRect::center() names a whole pixel; the added half moves the text to the middle of that
  // pixel.
  drawText(painter, drawn, QPointF(kPanel.center().x() + 0.5, kHeadingRow),
           QStringLiteral("ГИГРОМЕТР ПСИХРОМЕТРИЧЕСКИЙ"));
  painter.setFont(pictureFont(12, true));
  for (const Thermometer& t : kThermometers)
    drawText(painter, drawn, QPointF(t.centreX(), kLabelRow), QString::fromUtf8(t.label));
}

void drawRaised(QPainter& painter, QRect area, QColor fill, QColor edge) {
  // The shadow goes first, so that the fill leaves only a two-pixel strip of it visible at the
  // right and bottom.
  fillCrisp(painter, area.translated(2, 2), kShadow);
  fillCrisp(painter, area, fill);
  outlineCrisp(painter, area, edge);
}

// The glass is filled with the tube's own row of colours, so its inside matches the column's
// glass pixel for pixel; only the rounded top blends into the panel.
void drawTube(QPainter& painter, const Thermometer& t) {
  QImage row(t.tubeWidth(), 1, QImage::Format_RGB32);
  for (int x = 0; x < t.tubeWidth(); ++x) row.setPixel(x, 0, tubeGlassColour(x));
  QBrush glass(row);
  // A texture brush repeats from the painter's origin, not from the shape it fills. The shift puts
  // the row's pixel 0 on the tube's left edge; the one-row image then repeats down the whole
  // height.
  glass.setTransform(QTransform::fromTranslate(t.tubeLeft, 0));

  const double radius = t.tubeWidth() / 2.0;
  const QRectF cap(t.tubeLeft, kTubeTop, t.tubeWidth(), 2 * radius);
  QPainterPath tube;
  // The glass runs 8 pixels past the bulb's top, so no gap opens beside the bulb's rounded
  // shoulders. The bulb, painted later, covers this square end.
  tube.moveTo(t.tubeLeft, kBulbTop + 8);
  tube.lineTo(t.tubeLeft, kTubeTop + radius);
  // Qt counts angles counter-clockwise from the right, so this starts at the left and sweeps
  // clockwise over the top.
  tube.arcTo(cap, 180, -180);
  tube.lineTo(t.tubeRight + 1, kBulbTop + 8);
  tube.closeSubpath();

  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.fillPath(tube, glass);
  QPainterPath rim;
  rim.moveTo(t.tubeLeft + 0.5, kTubeTop + radius);
  // The half-pixel inset keeps the one-pixel line inside the glass. The path is left open and
  // holds only the arc, so the tube's sides get no outline.
  rim.arcTo(cap.adjusted(0.5, 0.5, -0.5, -0.5), 180, -180);
  painter.strokePath(rim, QPen(QColor(70, 82, 92, 200), 1));
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, 170));
  painter.drawEllipse(QRectF(t.tubeLeft + 5, kTubeTop + 4, 6, 9));
  painter.setRenderHint(QPainter::Antialiasing, false);
}

void drawDryBulb(QPainter& painter, const Thermometer& t) {
  const QRectF bulb(t.tubeLeft - 2, kBulbTop, t.tubeWidth() + 4, kBase.top() - kBulbTop);
  // The last point is the focus, where colour 0.0 lies. Placing it above and to the left of the
  // centre makes the bulb look lit from that side.
  QRadialGradient liquid(QPointF(t.tubeLeft + 8, kBulbTop + 20), bulb.width() * 1.3,
                         QPointF(t.tubeLeft + 7, kBulbTop + 16));
  liquid.setColorAt(0.0, QColor(255, 170, 160));
  liquid.setColorAt(0.15, QColor(238, 64, 54));
  liquid.setColorAt(0.5, QColor(200, 16, 16));
  liquid.setColorAt(1.0, QColor(104, 0, 0));
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(QColor(90, 0, 0), 1));
  painter.setBrush(liquid);
  painter.drawRoundedRect(bulb.adjusted(0.5, 0.5, -0.5, -0.5), bulb.width() / 2, bulb.width() / 2);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, 120));
  painter.drawRoundedRect(QRectF(bulb.left() + 5, bulb.top() + 14, 4, bulb.height() - 28), 2, 2);
  painter.setRenderHint(QPainter::Antialiasing, false);
}

// A muslin sleeve tied under the ring; its lower end soaks in the strip below.
void drawWetBulb(QPainter& painter, const Thermometer& t) {
  // The cloth starts one pixel above the bulb's top and ends 3 below the base's top edge, at 715
  // against 712. The base must therefore be painted earlier, or it would cover the cloth's end.
  const QRectF cloth(t.tubeLeft - 4, kBulbTop - 1, t.tubeWidth() + 8, kBase.top() - kBulbTop + 4);
  QLinearGradient shade(cloth.topLeft(), cloth.topRight());
  shade.setColorAt(0.0, QColor(200, 204, 206));
  shade.setColorAt(0.25, QColor(255, 255, 255));
  shade.setColorAt(0.6, QColor(242, 243, 244));
  shade.setColorAt(1.0, QColor(170, 176, 180));
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(QColor(150, 156, 160), 1));
  painter.setBrush(shade);
  painter.drawRoundedRect(cloth.adjusted(0.5, 0.5, -0.5, -0.5), 10, 12);

  // drawPath() also fills open paths, so a brush left set would fill the area between each curve
  // and its chord.
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(196, 200, 204), 1));
  for (double x : {0.3, 0.55, 0.78}) {
    QPainterPath fold;
    const double left = cloth.left() + x * cloth.width();
    fold.moveTo(left, cloth.top() + 14);
    fold.cubicTo(left + 3, cloth.top() + 30, left - 3, cloth.bottom() - 24, left + 1,
                 cloth.bottom() - 6);
    painter.drawPath(fold);
  }
  painter.setPen(QPen(QColor(110, 110, 106), 1.5));
  // The lower ring covers the cloth's first 8 rows, so the threads start just beneath it. A
  // control point 3 pixels lower makes each thread sag by half that, 1.5 pixels, in the middle.
  for (double y : {8.5, 12.5}) {
    QPainterPath thread;
    thread.moveTo(cloth.left() + 2, cloth.top() + y);
    thread.quadTo(cloth.center().x(), cloth.top() + y + 3, cloth.right() - 2, cloth.top() + y);
    painter.drawPath(thread);
  }
  painter.setRenderHint(QPainter::Antialiasing, false);
}

// A polished clamp band round the tube, screwed to the board on both sides.
void drawRing(QPainter& painter, const Thermometer& t, int top) {
  // The gradient is fixed to the ring's rows rather than to each shape, so the light streaks line
  // up across the band and both tabs.
  QLinearGradient metal(0, top, 0, top + kRingHeight);
  metal.setColorAt(0.0, QColor(76, 80, 86));
  metal.setColorAt(0.22, QColor(206, 210, 214));
  metal.setColorAt(0.38, QColor(252, 252, 253));
  metal.setColorAt(0.6, QColor(168, 173, 178));
  metal.setColorAt(1.0, QColor(62, 66, 72));
  // Black of varying opacity, laid over the metal at the end: clear in the middle and darker
  // toward both sides, which makes the flat band look round.
  QLinearGradient curve(t.tubeLeft - 4, 0, t.tubeRight + 5, 0);
  curve.setColorAt(0.0, QColor(0, 0, 0, 110));
  curve.setColorAt(0.3, QColor(0, 0, 0, 0));
  curve.setColorAt(0.75, QColor(0, 0, 0, 0));
  curve.setColorAt(1.0, QColor(0, 0, 0, 130));

  painter.setRenderHint(QPainter::Antialiasing, true);
  for (double side : {-1.0, 1.0}) {
    // The left tab is 8 wide and starts 11 before the tube, so it ends at 3 before it, exactly
    // where the band begins.
    const double tabLeft = side < 0 ? t.tubeLeft - 11 : t.tubeRight + 4;
    const QRectF tab(tabLeft, top + 2, 8, kRingHeight - 4);
    painter.setPen(QPen(QColor(60, 64, 70), 1));
    // Set again for each tab, because the screw below changes the brush.
    painter.setBrush(metal);
    painter.drawRect(tab.adjusted(0.5, 0.5, -0.5, -0.5));
    const QPointF screw = tab.center();
    painter.setBrush(QColor(120, 124, 130));
    painter.drawEllipse(screw, 2.5, 2.5);
    painter.drawLine(screw - QPointF(1.5, 1.5), screw + QPointF(1.5, 1.5));
  }
  const QRectF band(t.tubeLeft - 3, top, t.tubeWidth() + 6, kRingHeight);
  painter.setPen(QPen(QColor(50, 54, 60), 1));
  painter.setBrush(metal);
  painter.drawRoundedRect(band.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
  painter.setPen(Qt::NoPen);
  painter.setBrush(curve);
  painter.drawRoundedRect(band.adjusted(1, 1, -1, -1), 2, 2);
  painter.setRenderHint(QPainter::Antialiasing, false);
}

// The liquid from the lowest reachable column top down to the bulb, in the column's own rows.
void drawPaintedLiquid(QPainter& painter, const Thermometer& t) {
  // Both rows belong to the liquid, hence the added one.
  const int height = kLiquidBottom - kPaintedLiquidTop + 1;
  for (int x = 0; x <= t.laneRight() - t.laneLeft; ++x)
    fillCrisp(painter, QRect(t.laneLeft + x, kPaintedLiquidTop, 1, height),
              QColor(columnColour(x)));
}

// A mark across the scale that leaves the column's lane alone, so the liquid shows unbroken.
void drawMark(QPainter& painter, const Thermometer& t, int row, int left, int right) {
  // A QRect built from two points includes both, so equal rows give a line one pixel high, and the
  // two pieces stop right beside the lane.
  fillCrisp(painter, QRect(QPoint(left, row), QPoint(t.laneLeft - 1, row)), Qt::black);
  fillCrisp(painter, QRect(QPoint(t.laneRight() + 1, row), QPoint(right, row)), Qt::black);
}

void drawScale(QPainter& painter, const Thermometer& t) {
  for (int row = kFirstShortMarkRow; row <= kLastShortMarkRow; row += kStepPixels) {
    // Rows grow downward, so the highest degree has the smallest row. Steps outside the numbered
    // range get short marks even where a whole degree would fall. The remainder also works below
    // zero: one degree under the 0 mark the difference is -kPixelsPerDegree, which still leaves 0.
    const bool whole = row >= markRow(kHighestDegree) && row <= markRow(kLowestDegree) &&
                       (markRow(0) - row) % kPixelsPerDegree == 0;
    if (whole)
      drawMark(painter, t, row, t.longMarkLeft, t.longMarkRight);
    else
      drawMark(painter, t, row, t.shortMarkLeft, t.shortMarkRight);
  }
}

void drawNumbers(QPainter& painter, QList<DrawnText>* drawn) {
  // The right column is inclusive: columns 10 to 19 would have their middle at (10 + 19 + 1) / 2 =
  // 15.
  const double centreX = (kNumbersLeft + kNumbersRight + 1) / 2.0;
  painter.setPen(Qt::black);
  painter.setFont(pictureFont(14));
  // Every second degree is numbered, counting from the lowest; the half pixel below centres a
  // number on its one-pixel mark. Both thermometers share this one column of numbers.
  for (int degree = kLowestDegree; degree <= kHighestDegree; degree += 2)
    drawText(painter, drawn, QPointF(centreX, markRow(degree) + 0.5), QString::number(degree));
  drawText(painter, drawn, QPointF(centreX, kUnitRow), QStringLiteral("°C"));
}

}  // namespace

// Paints back to front: card, panel, headings, the raised plate and base, then each thermometer,
// and the numbers last. If `drawn` is given, each text is appended to it in drawing order.
QImage paintPsychrometer(Raster raster, QList<DrawnText>* drawn) {
  // See-through above the card, so the page's title shows whole where it reaches down.
  QImage picture =
      newPicture(kPicture.size(), raster, Qt::transparent, QImage::Format_ARGB32_Premultiplied);
  // Declared after the picture, so it is destroyed first; a QPainter must not outlive the device
  // it paints on.
  QPainter painter;
  beginPicture(painter, picture, raster);
  painter.translate(-kPicture.topLeft());  // draw in task-page pixels, as the geometry is given

  // drawCard() only adds outlines, so the card's surface has to be filled beforehand.
  fillCrisp(painter, kCard, kTeal);
  drawCard(painter);
  drawPanel(painter);
  drawHeadings(painter, drawn);
  drawRaised(painter, kScalePlate, kPlateWhite, kPlateEdge);
  drawRaised(painter, kBase, Qt::white, kPlateEdge);
  for (const Thermometer& t : kThermometers) {
    // The order matters within a thermometer: the tube's opaque glass would hide the liquid, and
    // the rings must cover the joint between tube and bulb.
    drawTube(painter, t);
    if (t.wet)
      drawWetBulb(painter, t);
    else
      drawDryBulb(painter, t);
    drawRing(painter, t, kTopRingTop);
    drawRing(painter, t, kLowerRingTop);
    drawPaintedLiquid(painter, t);
    drawScale(painter, t);
  }
  drawNumbers(painter, drawn);
  return picture;
}

}  // namespace pictures
