// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>
#include <deque>
#include <functional>

#include "scheduler.h"

// The exercise's clock on a Qt timer: the event loop keeps running (repaints, clicks) between the
// steps of a measurement. One timer, aimed at the earliest task, serves them all: a measurement's
// hundred steps make no timer of their own. Qt's timers repeat on a fixed grid of moments, so
// while the tasks come one period apart (a measurement's steps) the timer is left running and
// not aimed again at every step.
class QtScheduler final : public QObject, public exercise::Scheduler {
 public:
  explicit QtScheduler(QObject* parent = nullptr);

  exercise::Millis now() const override;
  exercise::TaskId at(exercise::Millis when, std::function<void()> task) override;
  void cancel(exercise::TaskId id) override;

 private:
  struct Task {
    exercise::Millis due;
    exercise::TaskId id;
    std::function<void()> run;
  };
  void timerEvent(QTimerEvent* event) override;
  void aim();
  void runEarliest();

  QElapsedTimer clock_;
  // A basic timer: its event comes straight here, with no signal in between.
  QBasicTimer timer_;
  // The moment the timer fires next, and its period: what it was started with.
  exercise::Millis aimedAt_ = 0;
  exercise::Millis period_ = 0;
  exercise::TaskId nextId_ = 1;
  // In the order they run: by moment, and those due together in the order they were scheduled.
  // Tasks are nearly always scheduled after those already waiting, so they join at the back and
  // leave at the front without a search; cancelling, which looks through them, is rare.
  std::deque<Task> tasks_;
};
