// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>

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

}  // namespace exercise
