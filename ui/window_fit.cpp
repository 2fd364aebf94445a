// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_fit.h"

#include <algorithm>
#include <cmath>

namespace {

// A shrunk ratio is rounded down to this step, so that the frame never ends up a device pixel
// too large and the same screen always gives the same ratio.
constexpr double kRatioStep = 1000;

}  // namespace

WindowFit fitWindow(QSize desktop, QRect available, double ratio, QSize frame) {
  if (available.isEmpty()) available = QRect(QPoint(), desktop);
  const double fitting = std::min(double(available.width()) / frame.width(),
                                  double(available.height()) / frame.height());
  WindowFit fit;
  if (ratio <= fitting || fitting <= 0) {
    fit.ratio = ratio;
    // In the screen's logical pixels throughout, the ones the frame is measured in here.
    const int width = int(std::floor(desktop.width() / ratio));
    const int height = int(std::floor(desktop.height() / ratio));
    fit.position = QPoint(std::max(0, (width - frame.width()) / 2),
                          std::max(0, (height - frame.height()) / 2));
    return fit;
  }
  fit.ratio = std::floor(fitting * kRatioStep) / kRatioStep;
  fit.zoom = fit.ratio / ratio;
  auto centred = [&](int start, int length, int frameLength) {
    const double slack = std::max(0.0, length - frameLength * fit.ratio);
    return std::max(0, int(std::floor((start + slack / 2) / ratio)));
  };
  fit.position = QPoint(centred(available.x(), available.width(), frame.width()),
                        centred(available.y(), available.height(), frame.height()));
  return fit;
}

int devicePixels(int windowPixels, double ratio) { return int(std::lround(windowPixels * ratio)); }
