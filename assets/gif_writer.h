// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Qt reads GIF but cannot write it, and the window's drawings are GIF pictures: this is a small
// GIF89a encoder (one image, one global colour table, LZW).
namespace gif {

// Encodes `image`. If it has an alpha channel, every pixel with alpha below 128 becomes the one
// transparent colour and all others are opaque. Up to 256 colours (255 beside a transparent one)
// are kept exactly; a picture with more is reduced to that many, the same way on every run,
// keeping black, white and its most frequent colours exact.
QByteArray encode(const QImage& image);

// encode() written to `path`; false if the file cannot be written or the image is null.
bool write(const QImage& image, const QString& path);

}  // namespace gif
