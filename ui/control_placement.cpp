// SPDX-License-Identifier: GPL-3.0-or-later
#include "control_placement.h"

#include <QVariant>
#include <QWidget>

#include "description_widgets.h"

namespace placement {

namespace {

constexpr char kDescribedRect[] = "describedRect";
constexpr char kDescribedFont[] = "describedFont";
constexpr char kCovering[] = "describedPlaceCovered";

// The program's own controls keep their described place themselves once placed, which spares a
// look-up by name (a column step asks for several); Qt's controls keep it as properties.
const ScaledControl* placedScaled(const QWidget* control) {
  const auto* scaled = dynamic_cast<const ScaledControl*>(control);
  return scaled && !scaled->describedRect().isNull() ? scaled : nullptr;
}

bool covering(const QWidget* control) {
  if (const ScaledControl* scaled = placedScaled(control)) return scaled->coversDescribedPlace();
  return control->property(kCovering).toBool();
}

QPoint describedOrigin(const QWidget* control) {
  const QWidget* parent = control->parentWidget();
  if (!parent || control->isWindow()) return {};
  if (parent->isWindow()) return {};
  return describedRect(parent).topLeft();
}

// Where the parent's origin stands in the window at this scale.
QPoint windowOrigin(const QWidget* control, const WindowScale& scale) {
  const QWidget* parent = control->parentWidget();
  if (!parent || parent->isWindow()) return {};
  const QRect described = describedRect(parent);
  return described.isNull() ? parent->mapTo(parent->window(), QPoint())
                            : scale.toWindow(described.topLeft());
}

// `scaled` is the control itself where it is one the program draws; `parentInWindow` is where
// its parent's origin stands in the window.
void putAt(QWidget* control, ScaledControl* scaled, const QRect& described, QPoint parentInWindow,
           const WindowScale& scale, Fit fit) {
  QRect inWindow = fit == Fit::Covering ? scale.covering(described) : scale.toWindow(described);
  // A label's text, drawn shrunk to its exact place, may shade the window pixels its rectangle
  // only partly covers.
  if (scale.shrunk() && qobject_cast<TLabel*>(control)) inWindow = scale.coveringExactly(described);
  control->setGeometry(inWindow.translated(-parentInWindow));
  if (scaled) scaled->setPlacement(&scale, described, fit == Fit::Covering);
}

void putAt(QWidget* control, const QRect& described, const WindowScale& scale, Fit fit) {
  putAt(control, dynamic_cast<ScaledControl*>(control), described, windowOrigin(control, scale),
        scale, fit);
}

}  // namespace

void recordDescribedPlaces(QWidget* window) {
  // Parents come before their children, so each child finds its parent's place recorded.
  for (QWidget* control : window->findChildren<QWidget*>()) {
    control->setProperty(kDescribedRect, control->geometry().translated(describedOrigin(control)));
    control->setProperty(kDescribedFont, control->font());
  }
}

QRect describedRect(const QWidget* control) {
  if (const ScaledControl* scaled = placedScaled(control)) return scaled->describedRect();
  return control->property(kDescribedRect).toRect();
}

QRect describedRectInParent(const QWidget* control) {
  return describedRect(control).translated(-describedOrigin(control));
}

QRect describedRectIn(const ScaledControl& control, const ScaledControl& parent) {
  return control.describedRect().translated(-parent.describedRect().topLeft());
}

void place(QWidget* control, const QRect& inParent, const WindowScale& scale, Fit fit) {
  const QRect described = inParent.translated(describedOrigin(control));
  if (!dynamic_cast<ScaledControl*>(control)) {
    control->setProperty(kDescribedRect, described);
    control->setProperty(kCovering, fit == Fit::Covering);
  }
  putAt(control, described, scale, fit);
}

void placeIn(TImage& control, const ScaledControl& parent, const QRect& inParent,
             const WindowScale& scale, Fit fit) {
  const QPoint origin = parent.describedRect().topLeft();
  putAt(&control, &control, inParent.translated(origin), scale.toWindow(origin), scale, fit);
}

void placeAll(QWidget* window, const WindowScale& scale) {
  for (QWidget* control : window->findChildren<QWidget*>()) {
    if (!control->property(kDescribedRect).isValid()) continue;  // not part of the description
    putAt(control, describedRect(control), scale, covering(control) ? Fit::Covering : Fit::Rounded);
    QFont font = control->property(kDescribedFont).value<QFont>();
    const auto* scaled = dynamic_cast<const ScaledControl*>(control);
    const bool shrinksType = scale.shrunk() && !(scaled && scaled->drawsDescribedType());
    // Sizes between whole pixels are only possible in points.
    if (shrinksType && font.pixelSize() > 0)
      font.setPointSizeF(font.pixelSize() * scale.shrink() * 72.0 / control->logicalDpiY());
    else if (shrinksType)
      font.setPointSizeF(font.pointSizeF() * scale.shrink());
    // A control whose font is its parent's keeps showing it; only one whose font differs from
    // what it would inherit gets its own. Setting the font it has would still lay it out again.
    const QWidget* parent = control->parentWidget();
    if (!control->testAttribute(Qt::WA_SetFont) && parent && font == parent->font()) continue;
    if (font != control->font()) control->setFont(font);
  }
  // Once everything stands where it should.
  for (TShape* shape : window->findChildren<TShape*>()) shape->followSurrounded();
}

}  // namespace placement
