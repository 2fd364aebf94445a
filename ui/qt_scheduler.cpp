// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_scheduler.h"

#include <QTimerEvent>
#include <algorithm>

QtScheduler::QtScheduler(QObject* parent) : QObject(parent) { clock_.start(); }

exercise::Millis QtScheduler::now() const { return clock_.elapsed(); }

exercise::TaskId QtScheduler::at(exercise::Millis when, std::function<void()> task) {
  const exercise::TaskId id = nextId_++;
  // A moment already passed is due now, after the tasks already due.
  const exercise::Millis due = std::max(when, now());
  // After every task due no later than this one.
  const auto place = tasks_.empty() || tasks_.back().due <= due
                         ? tasks_.end()
                         : std::upper_bound(tasks_.begin(), tasks_.end(), due,
                                            [](exercise::Millis moment, const Task& waiting) {
                                              return moment < waiting.due;
                                            });
  const bool earliest = place == tasks_.begin();
  tasks_.insert(place, Task{due, id, std::move(task)});
  // Aimed from the event loop only, so even a task already due never runs inside at().
  if (earliest) aim();
  return id;
}

void QtScheduler::cancel(exercise::TaskId id) {
  const auto task =
      std::ranges::find_if(tasks_, [id](const Task& waiting) { return waiting.id == id; });
  if (task == tasks_.end()) return;
  const bool wasEarliest = task == tasks_.begin();
  tasks_.erase(task);
  if (wasEarliest) aim();
}

void QtScheduler::timerEvent(QTimerEvent* event) {
  if (event->timerId() != timer_.timerId()) return QObject::timerEvent(event);
  runEarliest();
}

void QtScheduler::aim() {
  if (tasks_.empty()) return timer_.stop();
  const exercise::Millis due = tasks_.front().due;
  if (timer_.isActive() && due == aimedAt_) return;
  // The clock's millisecond began before the timer starts, so neither this firing nor any later
  // one of the same period comes before its task's moment.
  const exercise::Millis start = now();
  period_ = std::max<exercise::Millis>(0, due - start);
  aimedAt_ = start + period_;
  timer_.start(int(period_), Qt::PreciseTimer, this);
}

void QtScheduler::runEarliest() {
  if (tasks_.empty()) return timer_.stop();
  // Qt has aimed the timer a period on. One that fired a whole period late starts its grid again
  // from the moment it fired, which would carry the lateness on to every later task: it is
  // aimed anew instead.
  if (now() < aimedAt_ + period_)
    aimedAt_ += period_;
  else
    timer_.stop();
  // Forgotten and the timer aimed at the next one before the task runs, since it may schedule or
  // cancel others.
  const std::function<void()> task = std::move(tasks_.front().run);
  tasks_.pop_front();
  aim();
  task();
}
