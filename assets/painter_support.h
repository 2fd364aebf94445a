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

#include "pictures.h"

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

// A picture of `size` window pixels for `raster`, filled with `background`, and a painter set up
// to draw on it in window pixels.
QImage newPicture(QSize size, const Raster& raster, QColor background,
                  QImage::Format format = QImage::Format_RGB32);
void beginPicture(QPainter& painter, QImage& picture, const Raster& raster);

// Fills `area` (window pixels, under the painter's scale and offset) on whole device pixels. An
// area one or two window pixels thin becomes a rule of that many pixels times the ratio, rounded,
// ending where its far edge falls, so that every rule of a kind is equally thick and a rule ends
// exactly where a control placed just past it begins. Thicker areas have their edges rounded.
void fillCrisp(QPainter& painter, const QRect& area, const QColor& colour);
// The 1-pixel outline just inside `area`, drawn with fillCrisp.
void outlineCrisp(QPainter& painter, const QRect& area, const QColor& colour);

// One row of a thermometer tube, from its left wall (offset 0) to its right wall: empty glass.
QRgb tubeGlassColour(int offset);

// One row of the liquid column picture, x = 0 .. kColumnWidth - 1: glass with the liquid band.
// The psychrometer paints its fixed liquid with these same pixels, so the two join seamlessly.
QRgb columnColour(int x);

}  // namespace pictures
