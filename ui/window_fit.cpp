// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_fit.h"

#include <algorithm>
#include <cmath>

namespace {

// A shrunk ratio is rounded down to this step, so that the frame never ends up a device pixel
// too large and the same screen always gives the same ratio.
constexpr double kRatioStep = 1000;

}  // namespace

WindowFit fitWindow(QSize desktop, QRect available, double ratio, QSize client, QSize outer,
                    QMargins frame) {
  if (available.isEmpty()) available = QRect(QPoint(), desktop);
  const QSize border(frame.left() + frame.right(), frame.top() + frame.bottom());
  const double fitting = std::min(double(available.width() - border.width()) / client.width(),
                                  double(available.height() - border.height()) / client.height());
  WindowFit fit{WindowScale(ratio), {}};
  if (ratio <= fitting || fitting <= 0) {
    // In the screen's logical pixels throughout, the ones the described outside is measured in.
    const int width = int(std::floor(desktop.width() / ratio));
    const int height = int(std::floor(desktop.height() / ratio));
    fit.position = QPoint(std::max(0, (width - outer.width()) / 2),
                          std::max(0, (height - outer.height()) / 2));
    return fit;
  }
  fit.scale = WindowScale(ratio, std::floor(fitting * kRatioStep) / kRatioStep);
  // The inside as it is shown, in whole window pixels.
  const QSize shown = fit.scale.windowToDevice(fit.scale.toWindow(client));
  auto centred = [&](int start, int length, int shownLength, int borderLength) {
    const double slack = std::max(0, length - shownLength - borderLength);
    return std::max(0, int(std::floor((start + slack / 2) / ratio)));
  };
  fit.position =
      QPoint(centred(available.x(), available.width(), shown.width(), border.width()),
             centred(available.y(), available.height(), shown.height(), border.height()));
  return fit;
}
