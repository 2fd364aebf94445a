// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>

// Writes `image` as a baseline JFIF file (quality 1..100, as libjpeg counts it).
// Alpha is dropped. Returns false when the image is null, libjpeg refuses it or the file
// cannot be written; a failed write leaves no partial file behind.
bool writeJpeg(const QImage& image, const QString& path, int quality);
