// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_scheduler.h"

#include <algorithm>

QtScheduler::QtScheduler(QObject* parent) : QObject(parent) {
  clock_.start();
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &QtScheduler::runEarliest);
}

exercise::Millis QtScheduler::now() const { return clock_.elapsed(); }

exercise::TaskId QtScheduler::at(exercise::Millis when, std::function<void()> task) {
  const exercise::TaskId id = nextId_++;
  // A moment already passed is due now, after the tasks already due.
  const exercise::Millis due = std::max(when, now());
  const auto [placed, inserted] = tasks_.emplace(Key{due, id}, std::move(task));
  moments_.emplace(id, due);
  // Aimed from the event loop only, so even a task already due never runs inside at().
  if (placed == tasks_.begin()) aim();
  return id;
}

void QtScheduler::cancel(exercise::TaskId id) {
  const auto moment = moments_.find(id);
  if (moment == moments_.end()) return;
  const auto task = tasks_.find(Key{moment->second, id});
  const bool wasEarliest = task == tasks_.begin();
  tasks_.erase(task);
  moments_.erase(moment);
  if (wasEarliest) aim();
}

void QtScheduler::aim() {
  if (tasks_.empty()) return timer_.stop();
  timer_.start(int(std::max<exercise::Millis>(0, tasks_.begin()->first.first - now())));
}

void QtScheduler::runEarliest() {
  if (tasks_.empty()) return;
  // Forgotten and the timer aimed at the next one before the task runs, since it may schedule or
  // cancel others.
  const auto earliest = tasks_.begin();
  const std::function<void()> task = std::move(earliest->second);
  moments_.erase(earliest->first.second);
  tasks_.erase(earliest);
  aim();
  task();
}
