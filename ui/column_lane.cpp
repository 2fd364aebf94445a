// SPDX-License-Identifier: GPL-3.0-or-later
#include "column_lane.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

ColumnLane::ColumnLane(TImage* column, TImage* under, QWidget* parent)
    : QWidget(parent), column_(column), under_(under) {
  // Everything behind it is drawn here, so Qt paints nothing through it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  column_->showIn(this);
}

QRect ColumnLane::columnInLane() const { return column_->geometry().translated(-pos()); }

void ColumnLane::picturePlaced() {
  const QRect was = shownAt_;
  const QRect now = columnInLane();
  shownAt_ = now;
  if (was == now) return;
  // Between whole device pixels the column's picture is drawn anew for its new place: all of
  // both places is repainted.
  if (!column_->scale().wholeDevicePixels()) {
    update(was.united(now));
    return;
  }
  // On whole device pixels every row of the column is the same, and the picture under it goes
  // on with the same rows below it: a column moving along the lane changes only the rows between
  // its old and new tops.
  if (was.left() == now.left() && was.width() == now.width() && was.intersects(now)) {
    update(QRect(now.left(), std::min(was.top(), now.top()), now.width(),
                 std::abs(now.top() - was.top())));
    return;
  }
  update(was);
  update(now);
}

void ColumnLane::pictureChanged() { update(); }

void ColumnLane::moveEvent(QMoveEvent* event) {
  // Qt repaints the lane at its new place; only the column's place in it needs keeping.
  shownAt_ = columnInLane();
  QWidget::moveEvent(event);
}

void ColumnLane::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRegion& exposed = event->region();
  // What Qt would paint here for the page, then each picture, offset by window pixels as Qt
  // places a child, so that everything lands on the device pixels it would. Offset rather than
  // translated: a step's paint is then spared the painter's transform changes. The picture under
  // the column fills in the page's background wherever it leaves some of it showing.
  under_->drawPicture(painter, exposed, under_->pos() - pos(), parentWidget());
  const QPoint columnAt = column_->pos() - pos();
  if (exposed.intersects(QRect(columnAt, column_->size())))
    column_->drawPicture(painter, exposed, columnAt);
}
