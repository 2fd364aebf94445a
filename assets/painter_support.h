// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRgb>
#include <QSize>
#include <QString>

// What the painters share: the one text face, a fresh picture to paint on, and the look of a
// thermometer tube, which the psychrometer and the moving column must draw identically.
namespace pictures {

// Registers the font files of embedded_fonts.h found in `directory` (a folder or a resource path
// such as ":/fonts"); false if any cannot be registered. Every text in the pictures is set in
// that face, so the drawings are the same on every machine.
bool loadFonts(const QString& directory);

QFont pictureFont(int pixelSize, bool bold = false);

// Draws one line of `text` in the painter's font with the middle of its capitals at `centre`, so
// that numbers sit centred on a mark or in a cell whatever the font's line spacing.
void drawTextCentredAt(QPainter& painter, QPointF centre, const QString& text);

// An opaque picture of `size` window pixels drawn at `scale`, filled with `background`.
QImage newPicture(QSize size, int scale, QColor background);

// One row of a thermometer tube, from its left wall (offset 0) to its right wall: empty glass.
QRgb tubeGlassColour(int offset);

// One row of the liquid column picture, x = 0 .. kColumnWidth - 1: glass with the liquid band.
// The psychrometer paints its fixed liquid with these same pixels, so the two join seamlessly.
QRgb columnColour(int x);

}  // namespace pictures
