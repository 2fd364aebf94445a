// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Decodes a JPEG file's bytes with libjpeg. Any fault gives a null image: bytes that are not a
// JPEG, a damaged or truncated stream (even one libjpeg would only warn about and pad with grey),
// a side longer than maxJpegSide, or CMYK colour. Colour pictures come back as
// Format_RGB888, greyscale ones as Format_Grayscale8.
QImage decodeJpeg(const QByteArray& data);

// Reads a JPEG from a file or a Qt resource (":/...") and decodes it; null when unreadable.
QImage loadJpegResource(const QString& path);

// Pictures larger than this on either side are refused before any pixel memory is taken.
inline constexpr int maxJpegSide = 16384;
