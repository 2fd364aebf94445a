// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_scale.h"

#include <algorithm>
#include <cmath>

bool WindowScale::wholeDevicePixels() const { return !shrunk() && ratio_ == std::floor(ratio_); }

WindowScale WindowScale::onScreenOfRatio(double screenRatio) const {
  return WindowScale(screenRatio, screenRatio * shrink());
}

int WindowScale::rounded(double pixels) { return int(std::floor(pixels + 0.5)); }

QPoint WindowScale::toWindow(QPoint described) const {
  return QPoint(toWindow(described.x()), toWindow(described.y()));
}

QRect WindowScale::toWindow(const QRect& described) const { return toWindow(QRectF(described)); }

QRect WindowScale::toWindow(const QRectF& described) const {
  const int left = toWindow(described.left()), top = toWindow(described.top());
  return QRect(left, top, toWindow(described.right()) - left, toWindow(described.bottom()) - top);
}

QSize WindowScale::toWindow(QSize described) const {
  return toWindow(QRect(QPoint(), described)).size();
}

QRect WindowScale::toDevice(const QRect& described) const {
  const int left = toDevice(described.x()), top = toDevice(described.y());
  return QRect(left, top, toDevice(described.x() + described.width()) - left,
               toDevice(described.y() + described.height()) - top);
}

QPoint WindowScale::windowToDevice(QPoint window) const {
  return QPoint(windowToDevice(window.x()), windowToDevice(window.y()));
}

QSize WindowScale::windowToDevice(QSize window) const {
  return QSize(windowToDevice(window.width()), windowToDevice(window.height()));
}

QRect WindowScale::covering(const QRect& described) const {
  const QRect device = toDevice(described);
  // The last window pixel that starts at or before the device edge, and the first that ends at
  // or after it.
  auto startingBy = [this](int edge) {
    int at = int(std::floor(edge / screenRatio_));
    while (windowToDevice(at + 1) <= edge) ++at;
    while (windowToDevice(at) > edge) --at;
    return at;
  };
  auto endingBy = [this](int edge) {
    int at = int(std::ceil(edge / screenRatio_));
    while (windowToDevice(at - 1) >= edge) --at;
    while (windowToDevice(at) < edge) ++at;
    return at;
  };
  const QPoint topLeft(startingBy(device.left()), startingBy(device.top()));
  const QPoint end(endingBy(device.left() + device.width()),
                   endingBy(device.top() + device.height()));
  return QRect(topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y()));
}

int WindowScale::lineWidth() const { return std::max(1, rounded(ratio_)); }
