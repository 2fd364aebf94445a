// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

namespace assets {

// The window icon laid out as the X window system takes it (_NET_WM_ICON): for every size of
// kIconSizes, smallest first, its width and height, then its pixels row by row as
// non-premultiplied 0xAARRGGBB, every value 32 bits in the build machine's byte order. The build
// writes it from the icon painter, so the window offers its icon without decoding a PNG or
// converting a pixel.
QByteArray paintWindowIconPixels();

// The images laid out in `pixels`, in Format_ARGB32 over its bytes (nothing is copied, so the
// bytes must outlive them); empty when the layout is broken.
QList<QImage> windowIconImages(const QByteArray& pixels);

}  // namespace assets
