// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>

#include <string>
#include <vector>

#include "manual_scheduler.h"

using namespace exercise;

namespace {
// What ran, and when the clock said it ran.
struct Log {
  // Filled in the order the tasks run, so comparing it with an expected list checks order and
  // times together.
  std::vector<std::string> entries;
  // The returned closure reads the clock when it runs, not when it is made. It keeps a copy of the
  // name but only references to the log and the clock, so both must outlive it.
  std::function<void()> note(const ManualScheduler& clock, std::string name) {
    return [this, &clock, name] { entries.push_back(name + "@" + std::to_string(clock.now())); };
  }
};
using Entries = std::vector<std::string>;
}  // namespace

class TestScheduler : public QObject {
  Q_OBJECT

 private slots:
  void tasksRunAtTheirMomentsInOrder() {
    ManualScheduler clock;
    Log log;
    clock.at(30, log.note(clock, "a"));
    clock.at(10, log.note(clock, "b"));
    clock.at(30, log.note(clock, "c"));
    clock.at(20, log.note(clock, "d"));
    // Stops between tasks: 10 and 20 are due, both 30s are not, and the clock rests at 25 rather
    // than at the last task's 20.
    clock.advanceTo(25);
    QCOMPARE(log.entries, (Entries{"b@10", "d@20"}));
    QCOMPARE(clock.now(), 25);
    clock.advance(100);
    QCOMPARE(log.entries, (Entries{"b@10", "d@20", "a@30", "c@30"}));
    QCOMPARE(clock.now(), 125);
    QVERIFY(clock.idle());
  }

  void tasksScheduleAndCancelWhileRunning() {
    ManualScheduler clock;
    Log log;
    const TaskId doomed = clock.at(20, log.note(clock, "doomed"));
    clock.at(10, [&] {
      log.note(clock, "first")();
      clock.at(15, log.note(clock, "later"));
      // The clock already stands at 10, so this overdue task is logged as past@10 and still comes
      // before the one at 15.
      clock.at(5, log.note(clock, "past"));
      clock.cancel(doomed);
    });
    clock.advance(100);
    QCOMPARE(log.entries, (Entries{"first@10", "past@10", "later@15"}));
  }

  void pastMomentRunsOnTheNextAdvanceNotInsideAt() {
    ManualScheduler clock;
    Log log;
    clock.advanceTo(50);
    clock.at(10, log.note(clock, "late"));
    QVERIFY(log.entries.empty());
    QVERIFY(!clock.idle());
    // No time passes, yet the overdue task runs and sees 50, not the 10 it asked for.
    clock.advance(0);
    QCOMPARE(log.entries, (Entries{"late@50"}));
  }

  void cancellingTwiceOrAfterRunningIsHarmless() {
    ManualScheduler clock;
    Log log;
    const TaskId ran = clock.at(10, log.note(clock, "ran"));
    const TaskId cancelled = clock.at(20, log.note(clock, "cancelled"));
    clock.at(30, log.note(clock, "kept"));
    clock.advanceTo(10);
    clock.cancel(ran);
    clock.cancel(cancelled);
    clock.cancel(cancelled);
    QCOMPARE(clock.runAll(), 30);
    QCOMPARE(log.entries, (Entries{"ran@10", "kept@30"}));
  }

  void runAllFollowsChains() {
    ManualScheduler clock;
    int runs = 0;
    // Needs a named std::function captured by reference, since the body schedules itself again. It
    // runs at 100, 200 and 300, then stops.
    std::function<void()> again = [&] {
      if (++runs < 3) clock.at(clock.now() + 100, again);
    };
    clock.at(100, again);
    QCOMPARE(clock.runAll(), 300);
    QCOMPARE(runs, 3);
  }
};

QTEST_APPLESS_MAIN(TestScheduler)
#include "tst_scheduler.moc"
