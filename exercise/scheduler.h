// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace exercise {

using Millis = std::int64_t;
using TaskId = std::uint64_t;

// Time as the exercise sees it. The program runs it on Qt timers; tests drive a manual clock, so a
// whole experiment is checked in milliseconds.
class Scheduler {
 public:
  virtual ~Scheduler() = default;
  virtual Millis now() const = 0;
  // Runs task once when the clock reaches `when`; a moment already passed means as soon as
  // possible, but never inside at() itself.
  virtual TaskId at(Millis when, std::function<void()> task) = 0;
  // Cancelling a task that has already run or been cancelled does nothing.
  virtual void cancel(TaskId id) = 0;
};

// A clock that moves only when told to. Tasks due at the same moment run in the order scheduled.
class ManualScheduler final : public Scheduler {
 public:
  Millis now() const override { return now_; }
  TaskId at(Millis when, std::function<void()> task) override;
  void cancel(TaskId id) override;

  // Moves the clock forward, running every task that falls due on the way, each at its moment.
  void advance(Millis by);
  void advanceTo(Millis when);
  // Runs everything scheduled, including what those tasks schedule; returns the final time.
  // Never returns if the tasks keep rescheduling themselves.
  Millis runAll();
  bool idle() const { return tasks_.empty(); }

 private:
  Millis now_ = 0;
  TaskId nextId_ = 1;
  // Keyed by (moment, id) so equal moments keep their scheduling order.
  std::map<std::pair<Millis, TaskId>, std::function<void()>> tasks_;
};

}  // namespace exercise
