// SPDX-License-Identifier: GPL-3.0-or-later
#include "scheduler.h"

#include <algorithm>

namespace exercise {

TaskId ManualScheduler::at(Millis when, std::function<void()> task) {
  const TaskId id = nextId_++;
  // A past moment is due now; it waits for the next advance so at() never runs a task itself.
  tasks_.emplace(std::pair{std::max(when, now_), id}, std::move(task));
  return id;
}

void ManualScheduler::cancel(TaskId id) {
  std::erase_if(tasks_, [id](const auto& entry) { return entry.first.second == id; });
}

void ManualScheduler::advance(Millis by) { advanceTo(now_ + by); }

void ManualScheduler::advanceTo(Millis when) {
  while (!tasks_.empty() && tasks_.begin()->first.first <= when) {
    auto due = tasks_.extract(tasks_.begin());
    now_ = due.key().first;
    // Taken out of the queue first: the task may schedule or cancel others while it runs.
    due.mapped()();
  }
  now_ = std::max(now_, when);
}

Millis ManualScheduler::runAll() {
  while (!tasks_.empty()) advanceTo(tasks_.begin()->first.first);
  return now_;
}

}  // namespace exercise
