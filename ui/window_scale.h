// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>

// How the window's description meets this screen: the screen's own ratio of device pixels to
// window (logical) pixels, and the shrink of a window that had to be made smaller to fit its
// desktop. Maps the description's pixels to window and device pixels by one rule: a position is
// scaled from the window's top-left corner and rounded to the nearest pixel, halves up; a
// rectangle has its edges mapped, so that controls which met still meet.
class WindowScale {
 public:
  WindowScale() = default;
  // `ratio` is device pixels per described pixel; it is the screen's own ratio unless the window
  // had to shrink.
  explicit WindowScale(double screenRatio) : screenRatio_(screenRatio), ratio_(screenRatio) {}
  WindowScale(double screenRatio, double ratio) : screenRatio_(screenRatio), ratio_(ratio) {}

  // Device pixels per window pixel, as Qt paints at.
  double screenRatio() const { return screenRatio_; }
  // Device pixels per described pixel.
  double ratio() const { return ratio_; }
  // Window pixels per described pixel: 1, or less where the window had to shrink.
  double shrink() const { return ratio_ / screenRatio_; }
  bool shrunk() const { return ratio_ != screenRatio_; }
  // Every described pixel is a whole number of device pixels, and every control starts on one.
  bool wholeDevicePixels() const;
  // The same shrink on a screen of another ratio.
  WindowScale onScreenOfRatio(double screenRatio) const;

  // The one rounding rule: to the nearest whole pixel, halves up.
  static int rounded(double pixels);

  // Described pixels, counted from the window's top-left corner, to window pixels.
  int toWindow(double described) const { return rounded(described * shrink()); }
  QPoint toWindow(QPoint described) const;
  QRect toWindow(const QRect& described) const;
  QRect toWindow(const QRectF& described) const;
  QSize toWindow(QSize described) const;

  // Described pixels, counted from the window's top-left corner, to device pixels.
  int toDevice(double described) const { return rounded(described * ratio_); }
  QRect toDevice(const QRect& described) const;

  // Window pixels to device pixels: where Qt puts them.
  int windowToDevice(int window) const { return rounded(window * screenRatio_); }
  QPoint windowToDevice(QPoint window) const;
  QSize windowToDevice(QSize window) const;

  // The window pixels whose device pixels cover those of a described rectangle: where a control
  // must stand to show all of it.
  QRect covering(const QRect& described) const;
  // The same for every device pixel the rectangle touches, exactly where it falls: where a
  // control must stand to show what is drawn shrunk to that exact place, its edges' shading too.
  QRect coveringExactly(const QRect& described) const;

  // A 1-pixel line of the description in device pixels: the same whole number on every side.
  int lineWidth() const;

  friend bool operator==(const WindowScale&, const WindowScale&) = default;

 private:
  double screenRatio_ = 1;
  double ratio_ = 1;
};
