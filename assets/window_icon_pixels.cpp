// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_icon_pixels.h"

#include <cstdint>
#include <cstring>

#include "paint_icon.h"

namespace assets {

QByteArray paintWindowIconPixels() {
  QByteArray pixels;
  for (const int side : kIconSizes) {
    // The pixels a PNG of the icon holds: the painter's, no longer premultiplied.
    const QImage icon = paintIcon(side).convertToFormat(QImage::Format_ARGB32);
    const std::uint32_t size[2] = {std::uint32_t(icon.width()), std::uint32_t(icon.height())};
    // Written in the machine's own byte order, which is how windowIconImages copies the two values
    // back.
    pixels.append(reinterpret_cast<const char*>(size), sizeof size);
    // Appending exactly width * 4 bytes per row keeps the rows adjacent, as the reader's stride
    // expects: a 16-pixel row takes 64 bytes.
    for (int row = 0; row < icon.height(); ++row)
      pixels.append(reinterpret_cast<const char*>(icon.constScanLine(row)), icon.width() * 4);
  }
  return pixels;
}

QList<QImage> windowIconImages(const QByteArray& pixels) {
  QList<QImage> images;
  qsizetype at = 0;
  while (at < pixels.size()) {
    std::uint32_t size[2];
    if (pixels.size() - at < qsizetype(sizeof size)) return {};
    // Copied out rather than read through a cast pointer, since the byte array promises no
    // alignment for 32-bit values.
    std::memcpy(size, pixels.constData() + at, sizeof size);
    at += sizeof size;
    // The bound keeps an image within 4 MiB, so the int casts below cannot overflow. One bad size
    // discards the images already read too.
    if (size[0] == 0 || size[1] == 0 || size[0] > 1024 || size[1] > 1024) return {};
    const qsizetype bytes = qsizetype(size[0]) * size[1] * 4;
    if (pixels.size() - at < bytes) return {};
    images.append(QImage(reinterpret_cast<const uchar*>(pixels.constData() + at), int(size[0]),
                         int(size[1]), int(size[0]) * 4, QImage::Format_ARGB32));
    at += bytes;
  }
  return images;
}

}  // namespace assets
