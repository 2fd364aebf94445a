// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <unordered_map>

#include "scheduler.h"

class QTimer;

// The exercise's clock on Qt timers: each task is a single-shot timer aimed at its own moment, so
// the event loop keeps running (repaints, clicks) between the steps of a measurement.
class QtScheduler final : public QObject, public exercise::Scheduler {
 public:
  explicit QtScheduler(QObject* parent = nullptr);
  ~QtScheduler() override;

  exercise::Millis now() const override;
  exercise::TaskId at(exercise::Millis when, std::function<void()> task) override;
  void cancel(exercise::TaskId id) override;

 private:
  QElapsedTimer clock_;
  exercise::TaskId nextId_ = 1;
  std::unordered_map<exercise::TaskId, QTimer*> timers_;
};
