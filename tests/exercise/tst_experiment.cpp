// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>

#include <cmath>
#include <memory>
#include <vector>

#include "answers.h"
#include "experiment.h"
#include "manual_scheduler.h"
#include "psychrometer_geometry.h"
#include "scripted_random.h"
#include "tab_vlaz.h"

using namespace exercise;
using geometry::columnTop;
using geometry::kRestTop;

namespace {

// Not zero, so a moment counted from the start of the clock instead of the press shows.
constexpr Millis kPress = 10'000;

// What the page could see each time the experiment called its listener.
struct Snapshot {
  Millis at;
  State state;
  int dryTop;
  int wetTop;
  double t1;
  double t2;
  std::int32_t vlaz;
  // Compares every field, the moment included, and the readings exactly. Two snapshots are equal
  // only if no time has passed between them.
  bool operator==(const Snapshot&) const = default;
};

// The moment is passed in by the caller and the readings are copied, so a stored snapshot stays as
// it was while the experiment goes on.
Snapshot snapshot(Millis at, const Experiment& experiment) {
  const Readings& r = experiment.readings();
  return {at, experiment.state(), experiment.dryTop(), experiment.wetTop(), r.t1, r.t2, r.vlaz};
}

// Without a default case the compiler can warn when a state is added. The question mark is reached
// only by a value outside the enum.
QString stateName(State state) {
  switch (state) {
    case State::Ready:
      return "Ready";
    case State::Measuring:
      return "Measuring";
    case State::Prompting:
      return "Prompting";
    case State::Answering:
      return "Answering";
    case State::Passed:
      return "Passed";
  }
  return "?";
}

// Writes the moment relative to the press: Prompting at 13000 becomes "Prompting@3000". Whole
// lists of these are compared, so an extra, lost or late change shows up.
QString stateChange(State state, Millis at) {
  return stateName(state) + "@" + QString::number(at - kPress);
}

// One sign per field in the order of the answers, so "+++-" means that just the last one is wrong.
QString verdictText(const Verdicts& right) {
  QString text;
  for (const bool r : right) text += r ? '+' : '-';
  return text;
}

// The right answers for the given readings, in field order: dry, wet, their difference, and vlaz.
// Before any measurement the readings are zero, and so are these.
Answers answersFor(const Readings& r) {
  return {expectedAnswerText(r.t1), expectedAnswerText(r.t2), expectedAnswerText(r.t1 - r.t2),
          expectedAnswerText(r.vlaz)};
}

// Steps that a column takes from rest down to a temperature. The highest degree, 24, needs none;
// with five steps per degree, 20 needs 20 and 18 needs 30.
int drySteps(int t1) { return geometry::kStepsPerDegree * (geometry::kHighestDegree - t1); }

// An experiment on the manual clock, recording every notification.
struct Lab {
  // The clock and the random source come before the experiment, so they exist when it is built and
  // are destroyed after it, when it has cancelled its tasks.
  ManualScheduler clock;
  ScriptedRandom random;
  std::unique_ptr<Experiment> experiment = std::make_unique<Experiment>(clock, random);
  std::vector<Snapshot> seen;

  Lab() {
    clock.advanceTo(kPress);
    // The listener holds the address of this Lab, so a Lab must not be moved. It is set after the
    // clock has advanced, so recording starts from the press.
    experiment->setListener([this] { seen.push_back(now()); });
  }
  Snapshot now() const { return snapshot(clock.now(), *experiment); }

  // Measures the given readings and waits until the answers can be checked.
  void measure(int t1, int difference) {
    // The experiment draws the dry temperature first and the difference second.
    random.script(t1, difference);
    // A failed check in a helper returns from the helper only. Tests that must stop then ask
    // currentTestFailed().
    QVERIFY(experiment->measure());
    clock.runAll();
    QCOMPARE(experiment->state(), State::Answering);
  }
  // Needs an experiment that is answering. A right check only starts a pause; the state changes
  // when the clock runs on.
  void pass() {
    QVERIFY(experiment->check(answersFor(experiment->readings())).checked);
    clock.runAll();
    QCOMPARE(experiment->state(), State::Passed);
  }
};

// Runs every task a fixed time late, as a busy event loop would.
class LateScheduler final : public Scheduler {
 public:
  LateScheduler(ManualScheduler& clock, Millis lag) : clock_(clock), lag_(lag) {}
  // Reports the true time. An experiment that planned its next step from this instead of from the
  // press would drift by the lag at each step.
  Millis now() const override { return clock_.now(); }
  TaskId at(Millis when, std::function<void()> task) override {
    // The delay is added once per task, when it is booked: with a lag of 7, a task for 10050 runs
    // at 10057.
    return clock_.at(when + lag_, std::move(task));
  }
  void cancel(TaskId id) override { clock_.cancel(id); }

 private:
  ManualScheduler& clock_;
  Millis lag_;
};

// Where an experiment can stand when a button is pressed. Measurements here are 20 / 18 degrees:
// 20 dry steps, 30 wet steps, lookup at +2500, prompt at +3000, answering from +4500.
enum class Phase {
  NeverMeasured,
  DryMoving,
  WetMoving,
  PauseBeforePrompt,
  Prompting,
  Answering,
  PassPending,
  Passed
};

// Takes a fresh Lab to the given phase with the real calls and clock, never by setting the state.
// Phases up to the prompt stop at a chosen moment, the later ones let the clock run out first.
void driveTo(Lab& lab, Phase phase) {
  if (phase == Phase::NeverMeasured) return;
  lab.random.script(20, 2);
  QVERIFY(lab.experiment->measure());
  switch (phase) {
    case Phase::DryMoving:
      // Steps fall every 50 ms from +0, so 11 of the 20 dry steps are done and the next is due at
      // +550.
      lab.clock.advanceTo(kPress + 525);
      return;
    case Phase::WetMoving:
      // 35 steps are done: all 20 dry ones and 15 of the 30 wet ones.
      lab.clock.advanceTo(kPress + 1730);
      return;
    case Phase::PauseBeforePrompt:
      // After the lookup at +2500 and before the prompt at +3000.
      lab.clock.advanceTo(kPress + 2700);
      return;
    case Phase::Prompting:
      lab.clock.advanceTo(kPress + 3200);
      return;
    default:
      break;
  }
  lab.clock.runAll();
  if (phase == Phase::Answering) return;
  QVERIFY(lab.experiment->check(answersFor(lab.experiment->readings())).checked);
  // Stops inside the pause after a right check: the pass is decided but the state is still
  // Answering.
  if (phase == Phase::PassPending) return lab.clock.advance(250);
  lab.clock.runAll();
}

}  // namespace

Q_DECLARE_METATYPE(Phase)

class TestExperiment : public QObject {
  Q_OBJECT

 private slots:
  void measurement_data() {
    QTest::addColumn<int>("t1");
    QTest::addColumn<int>("difference");
    QTest::addColumn<int>("vlaz");
    QTest::addColumn<int>("dryTop");
    QTest::addColumn<int>("wetTop");
    // In the row names k is 24 - t1 and d is the difference. A degree is five steps of 3 pixels,
    // so the tops are 219 + 15 * k and 219 + 15 * (k + d). For k=2 d=3 that is 249 and 294.
    QTest::newRow("k=0 d=1: dry column stays") << 24 << 1 << 91 << 219 << 234;
    QTest::newRow("k=0 d=5") << 24 << 5 << 59 << 219 << 294;
    QTest::newRow("k=8 d=1") << 16 << 1 << 89 << 339 << 354;
    QTest::newRow("k=8 d=5: lowest tops") << 16 << 5 << 48 << 339 << 414;
    QTest::newRow("k=2 d=3") << 22 << 3 << 73 << 249 << 294;
    QTest::newRow("k=4 d=4") << 20 << 4 << 63 << 279 << 339;
  }
  // Follows one run from press to answering, first at chosen moments and then through every
  // recorded notification.
  void measurement() {
    QFETCH(int, t1);
    QFETCH(int, difference);
    QFETCH(int, vlaz);
    QFETCH(int, dryTop);
    QFETCH(int, wetTop);
    const int t2 = t1 - difference;
    const int dry = drySteps(t1);
    const int steps = dry + drySteps(t2);
    // Steps are numbered from 0, so the lookup falls one interval after the last one. For 22 and 3
    // there are 10 + 25 = 35 steps: lookup at +1750, prompt at +2250, answering at +3750.
    const Millis lookup = kPress + kStepInterval * steps;
    const Millis prompt = lookup + 500;
    const Millis answering = prompt + 1500;

    Lab lab;
    lab.random.script(t1, difference);
    QVERIFY(lab.experiment->measure());
    // Both numbers are drawn at the press itself, before the clock moves.
    QVERIFY(lab.random.draws.empty());
    // The first step happens inside measure(). The sum is checked because at 24 degrees the dry
    // column has no steps and the wet one moves first.
    QCOMPARE(lab.experiment->dryTop() + lab.experiment->wetTop(), 2 * kRestTop + 3);  // step 0

    // One millisecond early the value must still be zero, which fixes the lookup to its exact
    // moment.
    lab.clock.advanceTo(lookup - 1);
    QCOMPARE(lab.experiment->readings().vlaz, 0);
    lab.clock.advanceTo(lookup);
    QCOMPARE(lab.experiment->readings().vlaz, vlaz);
    lab.clock.runAll();
    QVERIFY(lab.clock.idle());

    QCOMPARE(lab.experiment->dryTop(), dryTop);
    QCOMPARE(lab.experiment->wetTop(), wetTop);
    QCOMPARE(lab.experiment->dryTop(), columnTop(t1));
    QCOMPARE(lab.experiment->wetTop(), columnTop(t2));
    QCOMPARE(lab.experiment->readings().t1, double(t1));
    QCOMPARE(lab.experiment->readings().t2, double(t2));

    // Every move is one 3-pixel step of one column at its own moment: dry first, then wet.
    int step = 0;
    // The state just before the press, so the first notification is compared with something and
    // the change to Measuring is counted.
    Snapshot previous{kPress, State::Ready, kRestTop, kRestTop, 0, 0, 0};
    QStringList changes;
    for (const Snapshot& s : lab.seen) {
      if (s.state != previous.state) changes << stateChange(s.state, s.at);
      if (s.dryTop != previous.dryTop || s.wetTop != previous.wetTop) {
        // The step counter tells which column is due: the first dry steps belong to the dry
        // column, the rest to the wet one.
        const bool dryStep = step < dry;
        QCOMPARE(s.dryTop - previous.dryTop, dryStep ? 3 : 0);
        QCOMPARE(s.wetTop - previous.wetTop, dryStep ? 0 : 3);
        QCOMPARE(s.at, kPress + kStepInterval * step);
        // The readings appear once the dry column stands still.
        QCOMPARE(s.t1, dryStep ? 0.0 : double(t1));
        QCOMPARE(s.t2, dryStep ? 0.0 : double(t2));
        // Still zero at the last move, because the lookup comes one interval later.
        QCOMPARE(s.vlaz, 0);
        ++step;
      }
      // Checked at every notification, so the fields may not open before the prompt nor close
      // again after it. The button below follows the same rule from the answering moment on.
      QCOMPARE(controlStatesFor(s.state).fieldsEnabled, s.at >= prompt);
      QCOMPARE(controlStatesFor(s.state).provEnabled, s.at >= answering);
      previous = s;
    }
    // The loop checks only the moves it meets; this catches a run that ends too early.
    QCOMPARE(step, steps);
    QCOMPARE(changes, (QStringList{stateChange(State::Measuring, kPress),
                                   stateChange(State::Prompting, prompt),
                                   stateChange(State::Answering, answering)}));
  }

  // Moments count from the press: a loop that runs each task late must not stretch the run.
  void delaysDoNotAccumulate() {
    constexpr Millis kLag = 7;
    ManualScheduler clock;
    clock.advanceTo(kPress);
    LateScheduler late(clock, kLag);
    ScriptedRandom random;
    // The pair with the most steps in the table, 40 dry and 65 wet, so an error that grows with
    // each step is largest.
    random.script(16, 5);
    Experiment experiment(late, random);
    std::vector<Snapshot> seen;
    experiment.setListener([&] { seen.push_back(snapshot(clock.now(), experiment)); });
    QVERIFY(experiment.measure());
    clock.runAll();

    constexpr int kSteps = 40 + 65;
    const Millis lookup = kPress + kStepInterval * kSteps;
    QStringList changes;
    Millis lastStep = 0;
    // Starts at 1 because the first notification comes from the press itself. The change to
    // Measuring is therefore not in the list.
    for (std::size_t i = 1; i < seen.size(); ++i) {
      if (seen[i].state != seen[i - 1].state) changes << stateChange(seen[i].state, seen[i].at);
      if (seen[i].wetTop != seen[i - 1].wetTop) lastStep = seen[i].at;
    }
    // The last step is number 104, due at +5200, and runs at +5207. If the lag added up it would
    // be hundreds of milliseconds late.
    QCOMPARE(lastStep, kPress + kStepInterval * (kSteps - 1) + kLag);
    QCOMPARE(changes, (QStringList{stateChange(State::Prompting, lookup + 500 + kLag),
                                   stateChange(State::Answering, lookup + 2000 + kLag)}));
  }

  void drawsCoverEveryPairEvenly() {
    ManualScheduler clock;
    // A fixed seed, so the counts, and with them the verdict, are the same in every run.
    ClockSeededRandom random(20240521u);
    Experiment experiment(clock, random);
    constexpr int kRuns = 9000;
    int counts[kTableRows][kTableColumns] = {};
    for (int run = 0; run < kRuns; ++run) {
      QVERIFY(experiment.measure());
      clock.runAll();
      const Readings& r = experiment.readings();
      // The draws must give whole degrees, or the casts below would hide a fraction.
      QCOMPARE(r.t1, std::trunc(r.t1));
      QCOMPARE(r.t2, std::trunc(r.t2));
      const int row = int(r.t1) - kTableFirstDegree;
      const int column = int(r.t1 - r.t2) - kTableFirstDifference;
      // Also guards the array access in the next line.
      QVERIFY(row >= 0 && row < kTableRows && column >= 0 && column < kTableColumns);
      ++counts[row][column];
      // A new measurement is accepted only after a pass and finish(), so each run goes through the
      // full cycle.
      QVERIFY(experiment.check(answersFor(r)).checked);
      clock.runAll();
      experiment.finish();
    }
    // 9000 runs over 9 rows and 5 columns give 200 per pair. A pair drawn 214 times adds 14 * 14 /
    // 200 = 0.98 to the sum.
    const double expected = double(kRuns) / (kTableRows * kTableColumns);
    double chiSquare = 0;
    for (const auto& row : counts)
      for (const int count : row) chiSquare += (count - expected) * (count - expected) / expected;
    // 44 degrees of freedom: exceeded by chance once in a thousand.
    QVERIFY2(chiSquare < 78.75, qPrintable(QString::number(chiSquare)));
  }

  void clockSeedingChangesTheSequence() {
    auto firstDraws = [](ClockSeededRandom& random) {
      std::vector<int> draws;
      // Four draws from about a thousand million values each make an accidental match practically
      // impossible.
      for (int i = 0; i < 4; ++i) draws.push_back(random.below(1 << 30));
      return draws;
    };
    ClockSeededRandom unseeded, first, second;
    first.seedFromClock();
    // Seeded directly after the first, and the two sequences must still differ. An equal seed from
    // two close clock readings would fail here.
    second.seedFromClock();
    const auto fixed = firstDraws(unseeded);
    const auto a = firstDraws(first);
    const auto b = firstDraws(second);
    QVERIFY(a != fixed);
    QVERIFY(a != b);
  }

  void pressesOutOfTurnChangeNothing_data() {
    QTest::addColumn<Phase>("phase");
    QTest::newRow("never measured") << Phase::NeverMeasured;
    QTest::newRow("dry column moving") << Phase::DryMoving;
    QTest::newRow("wet column moving") << Phase::WetMoving;
    QTest::newRow("pause before the prompt") << Phase::PauseBeforePrompt;
    QTest::newRow("prompting") << Phase::Prompting;
    QTest::newRow("answering") << Phase::Answering;
    QTest::newRow("pass pending") << Phase::PassPending;
    QTest::newRow("passed") << Phase::Passed;
  }
  // Presses each button that is not due in the given phase, expects no change at all, then lets
  // the experiment finish and starts another.
  void pressesOutOfTurnChangeNothing() {
    QFETCH(Phase, phase);
    Lab lab;
    driveTo(lab, phase);
    // The checks in driveTo return only from driveTo, so the test has to stop itself.
    if (QTest::currentTestFailed()) return;
    lab.random.script(16, 5);  // what a wrongly accepted measurement would take
    Experiment& experiment = *lab.experiment;
    const Snapshot before = lab.now();

    // Ready is the one state in which this press is in turn, so it is left out there.
    if (before.state != State::Ready) QVERIFY(!experiment.measure());
    // Before the first measurement all-zero answers would match the readings.
    if (before.state != State::Answering || phase == Phase::PassPending)
      QVERIFY(!experiment.check(answersFor(experiment.readings())).checked);
    // Outside Passed, finish() must do nothing, even while columns are moving.
    if (before.state != State::Passed) experiment.finish();
    // The clock has not moved, so the snapshots can be equal, moment included.
    QCOMPARE(lab.now(), before);
    // A refused press must not use up random numbers either.
    QCOMPARE(lab.random.draws.size(), std::size_t(2));

    // The interrupted experiment runs to its end; the next one starts from rest.
    lab.clock.runAll();
    // With a pass pending, running the clock has already led to Passed, so a second check would be
    // refused.
    if (experiment.state() == State::Answering) lab.pass();
    if (phase != Phase::NeverMeasured) {
      QCOMPARE(experiment.readings().t1, 20.0);
      QCOMPARE(experiment.readings().t2, 18.0);
      QCOMPARE(experiment.readings().vlaz, 81);
    }
    // Ends the passed experiment. One that was never measured is already Ready and stays so.
    experiment.finish();
    QCOMPARE(experiment.state(), State::Ready);
    QVERIFY(experiment.measure());
    // The untouched draws, 16 and 5, are used now. The first dry step shows at once and the wet
    // column is still at rest.
    QCOMPARE(experiment.dryTop(), kRestTop + 3);
    QCOMPARE(experiment.wetTop(), kRestTop);
    lab.clock.runAll();
    QCOMPARE(experiment.dryTop(), columnTop(16));
    QCOMPARE(experiment.wetTop(), columnTop(11));
  }

  void check_data() {
    QTest::addColumn<int>("t1");
    QTest::addColumn<int>("difference");
    QTest::addColumn<int>("vlaz");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("verdicts");
    QTest::newRow("22/19 right") << 22 << 3 << 73 << QStringList{"22", "19", "3", "73"} << "++++";
    QTest::newRow("16/11 right") << 16 << 5 << 48 << QStringList{"16", "11", "5", "48"} << "++++";
    // 82 differs from the right value of 73 for this pair, so only the last field is refused.
    QTest::newRow("humidity of the next column")
        << 22 << 3 << 73 << QStringList{"22", "19", "3", "82"} << "+++-";
    // Answers are compared as text: 22,0 and 022 equal 22 as numbers but are still wrong.
    QTest::newRow("fraction written out")
        << 22 << 3 << 73 << QStringList{"22,0", "19", "3", "73"} << "-+++";
    QTest::newRow("leading zero") << 22 << 3 << 73 << QStringList{"022", "19", "3", "73"} << "-+++";
    QTest::newRow("empty field") << 22 << 3 << 73 << QStringList{"22", "", "3", "73"} << "+-++";
    QTest::newRow("wrong word left in the field")
        << 22 << 3 << 73 << QStringList{"22", "19", "ошибка", "73"} << "++-+";
    QTest::newRow("readings swapped")
        << 22 << 3 << 73 << QStringList{"19", "22", "3", "73"} << "--++";
    QTest::newRow("no trimming") << 22 << 3 << 73 << QStringList{" 22", "19 ", "3", "73"} << "--++";
  }
  // Checks the typed answers first. If one was wrong, it then corrects them in the same
  // experiment, which must still accept a check.
  void check() {
    QFETCH(int, t1);
    QFETCH(int, difference);
    QFETCH(int, vlaz);
    QFETCH(QStringList, typed);
    QFETCH(QString, verdicts);
    Lab lab;
    lab.measure(t1, difference);
    if (QTest::currentTestFailed()) return;
    Experiment& experiment = *lab.experiment;

    Answers answers;
    for (int i = 0; i < kAnswerFields; ++i) answers[i] = typed[i].toStdString();
    const Experiment::CheckResult result = experiment.check(answers);
    QVERIFY(result.checked);
    QCOMPARE(verdictText(result.right), verdicts);
    // Lets a pass take effect. After a wrong answer the state has to remain Answering however long
    // the clock runs.
    lab.clock.runAll();
    const bool allRight = verdicts == "++++";
    QCOMPARE(experiment.state(), allRight ? State::Passed : State::Answering);
    if (allRight) return;

    // The pupil corrects the fields and checks again.
    const Answers corrected{std::to_string(t1), std::to_string(t1 - difference),
                            std::to_string(difference), std::to_string(vlaz)};
    QCOMPARE(verdictText(experiment.check(corrected).right), QString("++++"));
    lab.clock.runAll();
    QCOMPARE(experiment.state(), State::Passed);
  }

  void passFollowsExactlyAfterThePause() {
    Lab lab;
    lab.measure(22, 3);
    Experiment& experiment = *lab.experiment;
    // The pause counts from this press, not from the moment answering began.
    const Millis pressed = lab.clock.now();
    QVERIFY(experiment.check(answersFor(experiment.readings())).checked);

    lab.clock.advanceTo(pressed + kPauseAfterPass - 1);
    QCOMPARE(experiment.state(), State::Answering);
    // While the pass is pending a second check is refused, whether its answers are right or, as in
    // the next line, wrong. The pass can be neither repeated nor withdrawn.
    QVERIFY(!experiment.check(answersFor(experiment.readings())).checked);
    QVERIFY(!experiment.check({"1", "2", "3", "4"}).checked);
    lab.clock.advanceTo(pressed + kPauseAfterPass);
    QCOMPARE(lab.seen.back().state, State::Passed);
    QCOMPARE(lab.seen.back().at, pressed + kPauseAfterPass);
    // Nothing is left on the clock, so the refused checks have booked no tasks.
    QVERIFY(lab.clock.idle());
  }

  void finishingPutsColumnsAtRestAndKeepsReadings() {
    Lab lab;
    lab.measure(22, 3);
    lab.pass();
    lab.experiment->finish();
    // The columns go back to rest, but the readings of 22, 19 and 73 remain.
    const Snapshot finished{lab.clock.now(), State::Ready, kRestTop, kRestTop, 22, 19, 73};
    QCOMPARE(lab.now(), finished);
    QCOMPARE(lab.seen.back(), finished);  // the page was told
  }

  void experimentsInARowStartFromRest() {
    Lab lab;
    // Mixes pairs so that 24, where the dry column stays still, follows runs that moved it. A
    // position left over from the run before would show.
    const int pairs[][2] = {{16, 5}, {24, 1}, {20, 4}, {16, 1}, {23, 2}, {24, 5}};
    for (const auto& [t1, difference] : pairs) {
      lab.random.script(t1, difference);
      QVERIFY(lab.experiment->measure());
      // Tells which column takes the step made at the press: the dry one below 24 degrees,
      // otherwise the wet one.
      const bool dryMoves = t1 < 24;
      QCOMPARE(lab.experiment->dryTop(), kRestTop + (dryMoves ? 3 : 0));
      QCOMPARE(lab.experiment->wetTop(), kRestTop + (dryMoves ? 0 : 3));
      lab.clock.runAll();
      QCOMPARE(lab.experiment->dryTop(), columnTop(t1));
      QCOMPARE(lab.experiment->wetTop(), columnTop(t1 - difference));
      lab.pass();
      // Required before the next round, as measure() is refused in the Passed state.
      lab.experiment->finish();
    }
  }

  void destructionCancelsPendingTasks_data() {
    QTest::addColumn<Phase>("phase");
    QTest::newRow("dry column moving") << Phase::DryMoving;
    QTest::newRow("wet column moving") << Phase::WetMoving;
    QTest::newRow("prompting") << Phase::Prompting;
    QTest::newRow("pass pending") << Phase::PassPending;
  }
  void destructionCancelsPendingTasks() {
    QFETCH(Phase, phase);
    Lab lab;
    driveTo(lab, phase);
    // Makes sure a task is waiting, or the check after the reset would prove nothing.
    QVERIFY(!lab.clock.idle());
    // Destroys only the experiment. The clock in the Lab lives on and can show whether a task was
    // left that would call into it.
    lab.experiment.reset();
    QVERIFY(lab.clock.idle());
  }
};

// No application object is needed: time comes from the manual clock, not from an event loop.
QTEST_APPLESS_MAIN(TestExperiment)
#include "tst_experiment.moc"
