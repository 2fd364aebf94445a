// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

// The window's texts are laid out for Arial metrics. The program carries its own Arial-metric
// font, so every text fits its fixed rectangle whatever fonts the machine has.
namespace description {

// Registers the embedded fonts once; returns the family they go by.
QString embeddedFamily();

// Applies what the window description keeps as dynamic properties, for `root` and all its
// children: "fontPixelSize" (em height in pixels), "fontColor" (text colour) and
// "backgroundColor". Faces the description names (Arial, Arial Unicode MS, MS Sans Serif) become
// the embedded one.
void applyLooks(QWidget* root);

}  // namespace description
