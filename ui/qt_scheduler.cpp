// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_scheduler.h"

#include <QTimer>
#include <algorithm>

QtScheduler::QtScheduler(QObject* parent) : QObject(parent) { clock_.start(); }

QtScheduler::~QtScheduler() {
  for (auto& [id, timer] : timers_) delete timer;
}

exercise::Millis QtScheduler::now() const { return clock_.elapsed(); }

exercise::TaskId QtScheduler::at(exercise::Millis when, std::function<void()> task) {
  const exercise::TaskId id = nextId_++;
  auto* timer = new QTimer(this);
  timer->setSingleShot(true);
  timer->setTimerType(Qt::PreciseTimer);
  connect(timer, &QTimer::timeout, this, [this, id, task = std::move(task)] {
    // Forget the timer before running the task, which may schedule or cancel others.
    if (auto found = timers_.find(id); found != timers_.end()) {
      found->second->deleteLater();
      timers_.erase(found);
    }
    task();
  });
  timers_.emplace(id, timer);
  timer->start(int(std::max<exercise::Millis>(0, when - now())));
  return id;
}

void QtScheduler::cancel(exercise::TaskId id) {
  if (auto found = timers_.find(id); found != timers_.end()) {
    delete found->second;
    timers_.erase(found);
  }
}
