// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <map>
#include <unordered_map>
#include <utility>

#include "scheduler.h"

// The exercise's clock on a Qt timer: the event loop keeps running (repaints, clicks) between the
// steps of a measurement. One timer, aimed at the earliest task and aimed again as each one
// runs, serves them all: a measurement's hundred steps make no timer of their own.
class QtScheduler final : public QObject, public exercise::Scheduler {
 public:
  explicit QtScheduler(QObject* parent = nullptr);

  exercise::Millis now() const override;
  exercise::TaskId at(exercise::Millis when, std::function<void()> task) override;
  void cancel(exercise::TaskId id) override;

 private:
  using Key = std::pair<exercise::Millis, exercise::TaskId>;  // tasks due together run in order
  void aim();
  void runEarliest();

  QElapsedTimer clock_;
  QTimer timer_{this};
  exercise::TaskId nextId_ = 1;
  std::map<Key, std::function<void()>> tasks_;
  std::unordered_map<exercise::TaskId, exercise::Millis> moments_;
};
