// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_scale.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Multiplies described positions by a ratio and rounds them through one function, taking
// rectangles edge by edge. The covering methods first find a rectangle's device pixels, then
// search back for the window pixels that enclose them. Both steps share the same rounding, so the
// search agrees with where window pixels really start.
bool WindowScale::wholeDevicePixels() const { return !shrunk() && ratio_ == std::floor(ratio_); }

WindowScale WindowScale::onScreenOfRatio(double screenRatio) const {
  return WindowScale(screenRatio, screenRatio * shrink());
}

// Unlike std::round, this sends negative halves up too: -2.5 becomes -2, not -3.
int WindowScale::rounded(double pixels) { return int(std::floor(pixels + 0.5)); }

QPoint WindowScale::toWindow(QPoint described) const {
  return QPoint(toWindow(described.x()), toWindow(described.y()));
}

// Goes through QRectF because its right() is left plus width, while QRect's is one less.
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

namespace {

// The window pixels whose device pixels cover the device pixels from `left` to `right`,
// exclusive: the last window pixel that starts at or before the first of them, and the first
// that ends at or after the last.
std::pair<int, int> coveringPixels(const WindowScale& scale, int left, int right) {
  // The division is only a first guess, as window pixels start at rounded places. At ratio 1.25,
  // device pixel 1 gives 0, but window pixel 1 starts at rounded 1.25, which is 1, so start moves
  // to 1.
  int start = int(std::floor(left / scale.screenRatio()));
  while (scale.windowToDevice(start + 1) <= left) ++start;
  while (scale.windowToDevice(start) > left) --start;
  int end = int(std::ceil(right / scale.screenRatio()));
  while (scale.windowToDevice(end - 1) >= right) --end;
  while (scale.windowToDevice(end) < right) ++end;
  return {start, end};
}

QRect coveringRect(const WindowScale& scale, int left, int top, int right, int bottom) {
  const auto [x, xEnd] = coveringPixels(scale, left, right);
  const auto [y, yEnd] = coveringPixels(scale, top, bottom);
  return QRect(x, y, xEnd - x, yEnd - y);
}

}  // namespace

QRect WindowScale::covering(const QRect& described) const {
  // Unshrunk, window pixels are described pixels, and on a ratio of at least one each starts on a
  // device pixel of its own: the rectangle covers itself. (A column step asks this every time.)
  if (!shrunk() && screenRatio_ >= 1) return described;
  const QRect device = toDevice(described);
  return coveringRect(*this, device.left(), device.top(), device.left() + device.width(),
                      device.top() + device.height());
}

QRect WindowScale::coveringExactly(const QRect& described) const {
  // Rounds outward to keep partly touched pixels: at ratio 1.5, x 1 and width 1 span 1.5 to 3,
  // giving 1 to 3 where toDevice gives 2 to 3.
  return coveringRect(*this, int(std::floor(described.x() * ratio_)),
                      int(std::floor(described.y() * ratio_)),
                      int(std::ceil((described.x() + described.width()) * ratio_)),
                      int(std::ceil((described.y() + described.height()) * ratio_)));
}

// A ratio below 0.5 rounds to 0, which would lose the line.
int WindowScale::lineWidth() const { return std::max(1, rounded(ratio_)); }
