// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_zoom.h"

#include <QWidget>
#include <cmath>

#include "description_widgets.h"

// Multiplies the current geometry and font of every widget below the window in place, so a second
// call shrinks them again.
int zoomed(int pixels, double zoom) { return int(std::lround(pixels * zoom)); }
// The tiny allowance keeps a product just under a whole number from losing a pixel.
int zoomedDown(int pixels, double zoom) { return int(std::floor(pixels * zoom + 1e-9)); }

void zoomControls(QWidget* window, double zoom) {
  for (QWidget* child : window->findChildren<QWidget*>()) {
    const QRect was = child->geometry();
    // QRect's two-point form takes an inclusive corner, hence the minus one.
    child->setGeometry(QRect(QPoint(zoomed(was.left(), zoom), zoomed(was.top(), zoom)),
                             QPoint(zoomed(was.left() + was.width(), zoom) - 1,
                                    zoomed(was.top() + was.height(), zoom) - 1)));
    QFont font = child->font();
    // Sizes between whole pixels are only possible in points.
    if (font.pixelSize() > 0)
      font.setPointSizeF(font.pixelSize() * zoom * 72.0 / child->logicalDpiY());
    else
      font.setPointSizeF(font.pointSizeF() * zoom);
    child->setFont(font);
    // The image also learns how far its exact position lies from the rounded one.
    if (auto* image = qobject_cast<TImage*>(child))
      image->setZoom(zoom, QPointF(was.left() * zoom, was.top() * zoom) - child->pos());
  }
}
