// SPDX-License-Identifier: GPL-3.0-or-later
#include "experiment.h"

#include <algorithm>

#include "answers.h"
#include "tab_vlaz.h"

namespace exercise {

namespace {
// A measurement draws a dry reading the table covers and a difference it has a column for.
constexpr int kDryReadingChoices = kTableRows;
constexpr int kDifferenceChoices = kTableColumns;
}  // namespace

ControlStates controlStatesFor(State state) {
  switch (state) {
    case State::Ready:
      return {.izmEnabled = true,
              .provEnabled = false,
              .zaverEnabled = false,
              .fieldsEnabled = false,
              .promptShown = false};
    // The measuring button stays enabled here and while prompting; measure() ignores a press
    // outside Ready.
    case State::Measuring:
      return {.izmEnabled = true,
              .provEnabled = false,
              .zaverEnabled = false,
              .fieldsEnabled = false,
              .promptShown = false};
    case State::Prompting:
      return {.izmEnabled = true,
              .provEnabled = false,
              .zaverEnabled = false,
              .fieldsEnabled = true,
              .promptShown = true};
    case State::Answering:
      return {.izmEnabled = false,
              .provEnabled = true,
              .zaverEnabled = false,
              .fieldsEnabled = true,
              .promptShown = false};
    case State::Passed:
      return {.izmEnabled = false,
              .provEnabled = false,
              .zaverEnabled = true,
              .fieldsEnabled = true,
              .promptShown = false};
  }
  return {};
}

Experiment::Experiment(Scheduler& scheduler, RandomSource& random)
    : scheduler_(scheduler), random_(random) {}

Experiment::~Experiment() {
  // The window may go away in the middle of a measurement or of the pause after a pass.
  for (const TaskId id : pending_) scheduler_.cancel(id);
}

void Experiment::setListener(std::function<void()> listener) { listener_ = std::move(listener); }

// Moves the columns without notifying, so finish() can report the move and the new state in one
// call to the listener.
void Experiment::restColumns() {
  dryTop_ = geometry::kRestTop;
  wetTop_ = geometry::kRestTop;
}

void Experiment::putColumnsAtRest() {
  restColumns();
  notify();
}

bool Experiment::measure() {
  if (state_ != State::Ready) return false;
  // Ready is reached only after every task of the previous experiment has run.
  pending_.clear();
  enter(State::Measuring);
  const int degreesBelowTop = random_.below(kDryReadingChoices);
  // Adding 1 shifts the draw to 1..kDifferenceChoices, so the wet reading is always below the dry
  // one.
  const int difference = random_.below(kDifferenceChoices) + 1;
  scheduleMeasurement(degreesBelowTop, difference);
  return true;
}

void Experiment::scheduleMeasurement(int degreesBelowTop, int difference) {
  using geometry::kHighestDegree;
  using geometry::kStepsPerDegree;

  const int drySteps = kStepsPerDegree * degreesBelowTop;
  const double t1 = kHighestDegree - drySteps / static_cast<double>(kStepsPerDegree);
  const double t2 = t1 - difference;
  const int wetSteps = kStepsPerDegree * static_cast<int>(kHighestDegree - t2);
  const int steps = drySteps + wetSteps;

  measurement_ = {.drySteps = drySteps, .t1 = t1, .t2 = t2};

  // Every moment counts from the press, so a late step does not delay the ones after it. Each
  // task holds no more than the experiment and its step's number, so that scheduling it takes no
  // allocation of its own.
  const Millis press = scheduler_.now();
  step(0);
  for (int i = 1; i < steps; ++i) later(press + kStepInterval * i, [this, i] { step(i); });

  const Millis lookup = press + kStepInterval * steps;
  later(lookup, [this] { lookupVlaz(readings_.t1, readings_.t2, readings_.vlaz); });
  const Millis prompt = lookup + kPauseAfterMeasurement;
  later(prompt, [this] { enter(State::Prompting); });
  later(prompt + kTimer1Interval, [this] { endPrompt(); });
}

void Experiment::step(int i) {
  // The dry column moves completely first; its reading is written once it stands still.
  if (i == measurement_.drySteps) {
    readings_.t1 = measurement_.t1;
    readings_.t2 = measurement_.t2;
  }
  (i < measurement_.drySteps ? dryTop_ : wetTop_) += geometry::kStepPixels;
  notify();
}

void Experiment::endPrompt() {
  if (state_ != State::Prompting) return;
  enter(State::Answering);
}

// A wrong answer leaves the state at Answering, so the check can be repeated; outside that state a
// default result comes back.
Experiment::CheckResult Experiment::check(const Answers& answers) {
  if (state_ != State::Answering || passPending_) return {};
  const std::array<double, kAnswerFields> expected{
      readings_.t1, readings_.t2, readings_.t1 - readings_.t2, static_cast<double>(readings_.vlaz)};
  CheckResult result{.checked = true, .right = {}};
  for (int i = 0; i < kAnswerFields; ++i) result.right[i] = answerIsRight(answers[i], expected[i]);

  if (std::ranges::all_of(result.right, [](bool right) { return right; })) {
    // The state stays Answering during the pause, so this flag is what stops a second check from
    // scheduling another pass.
    passPending_ = true;
    later(scheduler_.now() + kPauseAfterPass, [this] {
      passPending_ = false;
      enter(State::Passed);
    });
  }
  return result;
}

void Experiment::finish() {
  if (state_ != State::Passed) return;
  restColumns();
  enter(State::Ready);
}

// The state is stored before the listener runs, so a listener that reads it sees the new one.
void Experiment::enter(State next) {
  state_ = next;
  notify();
}

void Experiment::notify() {
  if (listener_) listener_();
}

// Each id is kept for the destructor to cancel, because the tasks capture this. Ids of tasks that
// have run stay listed until the next measure() clears them.
TaskId Experiment::later(Millis when, std::function<void()> task) {
  const TaskId id = scheduler_.at(when, std::move(task));
  pending_.push_back(id);
  return id;
}

}  // namespace exercise
