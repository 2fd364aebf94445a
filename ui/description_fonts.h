// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPalette>
#include <QString>

class QApplication;
class QFont;
class QWidget;

// The window's texts are laid out for Arial metrics. The program carries its own Arial-metric
// font, so every text fits its fixed rectangle whatever fonts the machine has.
namespace description {

// The window's colours on every desktop: those of Qt's Fusion style with no desktop theme, with
// every role of every group set, so that nothing falls through to a platform theme's palette.
QPalette palette();

// The program's own style (Fusion) and palette for the whole application, so that neither
// QT_STYLE_OVERRIDE nor a platform theme (qt6ct, GTK, a dark colour scheme) changes the looks.
// Call it before any window exists, and QApplication::setDesktopSettingsAware(false) before the
// application object: a theme then neither sets its palette, fonts or style sheet later on.
void applyApplicationLooks(QApplication& application);

// Registers the embedded fonts once; returns the family they go by.
QString embeddedFamily();

// The font of a control described with `face` at `pixelSize` (em height in pixels). Faces the
// description names (Arial, Arial Unicode MS, MS Sans Serif) become the embedded one.
QFont describedFont(const QString& face, int pixelSize);

// Gives `window`, before its controls are built, the font most of them are described with, so
// that none lays its text out in another font first.
void prepareForControls(QWidget* window);

// Applies what the window description keeps as dynamic properties, for `root` and all its
// children: "fontFace", "fontPixelSize" (em height in pixels), "fontColor" (text colour) and
// "backgroundColor". A control without them shows its parent's. Each font and colour is set once,
// on the highest widget it holds for: the controls below inherit it. `root` gets the whole
// palette() of its own, so a palette the application is given later (a theme that changes at run
// time) reaches none of them.
void applyLooks(QWidget* root);

}  // namespace description
