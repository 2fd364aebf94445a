// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>

#include "window_scale.h"

class QWidget;
class ScaledControl;
class TImage;

// The controls of a window where its description puts them, at the window's scale. Each control
// remembers its described rectangle, in described pixels from the window's top-left corner;
// where it stands and how large its type is follow from that and the scale alone.
namespace placement {

// Remembers where every control inside `window` stands now, as the described place. Call once,
// right after the description has been set up.
void recordDescribedPlaces(QWidget* window);

// A control's described rectangle in the window; null if none was recorded.
QRect describedRect(const QWidget* control);
// The same, relative to its parent, as the description gives it.
QRect describedRectInParent(const QWidget* control);

// How a control's described rectangle becomes window pixels: its edges rounded, or rounded
// outwards so that the control shows all of what is drawn at its described place, even where
// that falls between window pixels.
enum class Fit { Rounded, Covering };

// Gives a control a new described rectangle, relative to its parent as the description gives it,
// and puts it there at `scale`.
void place(QWidget* control, const QRect& inParent, const WindowScale& scale,
           Fit fit = Fit::Rounded);

// The same for a picture inside its parent, a control the program draws itself, once both have
// been placed: worked out from the places they keep, so that a column step asks nothing by name
// or type.
void placeIn(TImage& control, const ScaledControl& parent, const QRect& inParent,
             const WindowScale& scale, Fit fit = Fit::Rounded);

// A control's described place inside its parent, both of them the program's own and placed.
QRect describedRectIn(const ScaledControl& control, const ScaledControl& parent);

// Puts every control of `window` at its described place for `scale`, with type shrunk with it;
// the program's own controls learn the scale they are drawn at.
void placeAll(QWidget* window, const WindowScale& scale);

}  // namespace placement
