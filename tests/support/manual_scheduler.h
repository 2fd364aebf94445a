// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <utility>

#include "scheduler.h"

namespace exercise {

// A clock that moves only when told to, for tests. Tasks due at the same moment run in the order
// scheduled.
class ManualScheduler final : public Scheduler {
 public:
  Millis now() const override { return now_; }

  TaskId at(Millis when, std::function<void()> task) override {
    const TaskId id = nextId_++;
    // A past moment is due now; it waits for the next advance so at() never runs a task itself.
    tasks_.emplace(std::pair{std::max(when, now_), id}, std::move(task));
    return id;
  }

  void cancel(TaskId id) override {
    std::erase_if(tasks_, [id](const auto& entry) { return entry.first.second == id; });
  }

  // Moves the clock forward, running every task that falls due on the way, each at its moment.
  void advance(Millis by) { advanceTo(now_ + by); }

  void advanceTo(Millis when) {
    while (!tasks_.empty() && tasks_.begin()->first.first <= when) {
      auto due = tasks_.extract(tasks_.begin());
      now_ = due.key().first;
      // Taken out of the queue first: the task may schedule or cancel others while it runs.
      due.mapped()();
    }
    now_ = std::max(now_, when);
  }

  // Runs everything scheduled, including what those tasks schedule; returns the final time.
  // Never returns if the tasks keep rescheduling themselves.
  Millis runAll() {
    while (!tasks_.empty()) advanceTo(tasks_.begin()->first.first);
    return now_;
  }

  bool idle() const { return tasks_.empty(); }

 private:
  Millis now_ = 0;
  TaskId nextId_ = 1;
  // Keyed by (moment, id) so equal moments keep their scheduling order.
  std::map<std::pair<Millis, TaskId>, std::function<void()>> tasks_;
};

}  // namespace exercise
