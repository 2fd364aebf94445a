// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "psychrometer_geometry.h"
#include "random_source.h"
#include "readings.h"
#include "scheduler.h"

namespace exercise {

// The pupil's progress through one experiment.
enum class State { Ready, Measuring, Prompting, Answering, Passed };

// What the task page shows in a state.
struct ControlStates {
  bool izmEnabled;
  bool provEnabled;
  bool zaverEnabled;
  bool fieldsEnabled;
  bool promptShown;
};
ControlStates controlStatesFor(State state);

// Step and pause lengths of a measurement and of the check.
inline constexpr Millis kStepInterval = 50;
inline constexpr Millis kPauseAfterMeasurement = 500;
inline constexpr Millis kTimer1Interval = 1500;
inline constexpr Millis kPauseAfterPass = 500;

inline constexpr int kAnswerFields = 4;                  // Edit_t1, Edit_t2, Edit_razn, Edit_vlaz
using Answers = std::array<std::string, kAnswerFields>;  // UTF-8 texts of the fields
using Verdicts = std::array<bool, kAnswerFields>;

// The humidity exercise without any widget: the measurement, the prompt's timer, the check and
// finishing. The window's handlers (Btn_izmClick, Btn_provClick, Btn_zaverClick) forward to
// measure(), check() and finish() and mirror the state onto the controls.
class Experiment {
 public:
  Experiment(Scheduler& scheduler, RandomSource& random);
  ~Experiment();
  Experiment(const Experiment&) = delete;
  Experiment& operator=(const Experiment&) = delete;

  // Called after every change the page must show (a column step, a state change).
  void setListener(std::function<void()> listener);

  State state() const { return state_; }
  ControlStates controls() const { return controlStatesFor(state_); }
  const Readings& readings() const { return readings_; }
  int dryTop() const { return dryTop_; }
  int wetTop() const { return wetTop_; }

  // Both columns at rest (24 degrees), as at start-up.
  void putColumnsAtRest();

  // "измерить". Refused (returns false, nothing changes) unless the experiment is Ready: a second
  // measurement would add its moves to the columns and they would no longer show the readings.
  bool measure();
  // "проверить": verdicts for the four fields in order. When all are right the experiment passes
  // after a pause. A press outside Answering, or during that pause, checks nothing (`checked`
  // false) and the fields must be left as they are.
  struct CheckResult {
    bool checked = false;
    Verdicts right{};
  };
  CheckResult check(const Answers& answers);
  // "завершить": back to Ready with the columns at rest. Readings are kept.
  void finish();

 private:
  // Timer1's only tick: the prompt gives way to answering.
  void endPrompt();
  void restColumns();
  void enter(State next);
  void notify();
  void scheduleMeasurement(int degreesBelowTop, int difference);
  // Step i of the measurement under way (0 at the press).
  void step(int i);
  TaskId later(Millis when, std::function<void()> task);

  Scheduler& scheduler_;
  RandomSource& random_;
  std::function<void()> listener_;
  State state_ = State::Ready;
  Readings readings_;
  int dryTop_ = geometry::kRestTop;
  int wetTop_ = geometry::kRestTop;
  bool passPending_ = false;
  // The measurement under way: its dry column's steps and the readings it ends at.
  struct Measurement {
    int drySteps = 0;
    double t1 = 0;
    double t2 = 0;
  } measurement_;
  std::vector<TaskId> pending_;  // scheduled tasks, cancelled when the experiment goes away
};

}  // namespace exercise
