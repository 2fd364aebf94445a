// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QWidget>

#include "description_widgets.h"

// The strip of the page a thermometer's column moves in, shown by one widget that covers what is
// behind it: the page's background, the picture under the column, and the column over it. A
// column step then repaints a strip of this widget alone; Qt would otherwise paint the page and
// the picture through it, or, for a column moved as a widget of its own, also copy the window's
// pixels along.
//
// The column keeps its control, place and picture (TImage::showIn). Every row of its picture
// must be the same, and the picture under it must go on with those rows below it, wherever it
// stands in the lane; the lane must hold every place the column takes, and the page must draw
// nothing of its own there.
class ColumnLane : public QWidget, public PictureHost {
  Q_OBJECT

 public:
  // `column` and `under` must be children of the lane's parent.
  ColumnLane(TImage* column, TImage* under, QWidget* parent);

  void picturePlaced() override;
  void pictureChanged() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  QRect columnInLane() const;

  TImage* column_;
  TImage* under_;
  QRect shownAt_;  // the column's place when last asked to repaint, in the lane's pixels
};
