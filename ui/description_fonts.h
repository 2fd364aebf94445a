// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPalette>
#include <QString>

class QApplication;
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

// Applies what the window description keeps as dynamic properties, for `root` and all its
// children: "fontPixelSize" (em height in pixels), "fontColor" (text colour) and
// "backgroundColor". Faces the description names (Arial, Arial Unicode MS, MS Sans Serif) become
// the embedded one. `root` gets the whole palette() of its own first, so a palette the
// application is given later (a theme that changes at run time) reaches none of them.
void applyLooks(QWidget* root);

}  // namespace description
