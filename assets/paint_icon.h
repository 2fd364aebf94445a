// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

#include <array>

class QPainter;

namespace assets {

// The hicolor sizes the icon is installed and offered to the window system in (the build's list).
inline constexpr std::array kIconSizes = {HUMIDITY_ICON_SIDES};

// The application icon, a small psychrometer: a dry and a wet thermometer on a board, the wet
// one's wick hanging in a cup of water. Drawn into the square 0, 0, side, side of the painter.
void paintIcon(QPainter& painter, double side);

// The icon as a transparent square picture of side × side pixels.
QImage paintIcon(int side);

}  // namespace assets
