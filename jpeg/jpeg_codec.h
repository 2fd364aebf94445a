// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// The one JPEG codec: the drawing program writes the photograph with it and the window reads it
// back. Both sides use libjpeg with the same guarded error handling.

// How finely a JPEG keeps colour: libjpeg's default halves it both ways (4:2:0), which a picture
// shown at its own small size can ill afford; Full keeps it for every pixel (4:4:4).
enum class JpegColour { Halved, Full };

// Writes `image` as a baseline JFIF file (quality 1..100, as libjpeg counts it).
// Alpha is dropped. Returns false when the image is null, libjpeg refuses it or the file
// cannot be written; a failed write leaves no partial file behind.
bool writeJpeg(const QImage& image, const QString& path, int quality,
               JpegColour colour = JpegColour::Halved);

// Decodes a JPEG file's bytes. Any fault gives a null image: bytes that are not a JPEG, a damaged
// or truncated stream (even one libjpeg would only warn about and pad with grey), a side longer
// than kMaxJpegSide, or CMYK colour. Colour pictures come back as Format_RGB888, greyscale ones
// as Format_Grayscale8. A non-empty `size` asks for a picture of exactly that size: libjpeg
// decodes at the smallest n/8 of the full size that is no smaller, and that is smoothed down.
QImage decodeJpeg(const QByteArray& data, QSize size = {});

// Reads a JPEG from a file or a Qt resource (":/...") and decodes it; null when unreadable.
QImage loadJpegResource(const QString& path, QSize size = {});

// Pictures larger than this on either side are refused before any pixel memory is taken.
inline constexpr int kMaxJpegSide = 16384;
