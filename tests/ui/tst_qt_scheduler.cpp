// SPDX-License-Identifier: GPL-3.0-or-later
// The program's clock on the real event loop: the order the exercise relies on, and one timer for
// however many tasks wait.
#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "qt_scheduler.h"

using exercise::Millis;
using Entries = std::vector<std::string>;

namespace {

// Runs the event loop as the program does until `done` holds, for at most five seconds. Unlike
// QTRY_*, which looks at the loop only every 10 ms, a task runs the moment its timer fires, so a
// timer that fires early shows.
bool runUntil(const std::function<bool()>& done) {
  const QDeadlineTimer deadline(5000);
  QTimer wake;  // to look at the deadline even when nothing else happens
  wake.start(100);
  while (!done() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return done();
}

}  // namespace

class TestQtScheduler : public QObject {
  Q_OBJECT

 private slots:
  void tasksRunInTheirOrder() {
    QtScheduler clock;
    Entries ran;
    const Millis start = clock.now();
    auto note = [&](std::string name) { return [&ran, name] { ran.push_back(name); }; };
    clock.at(start + 40, note("a"));
    clock.at(start + 10, note("b"));
    const exercise::TaskId doomed = clock.at(start + 5, note("doomed"));
    clock.at(start + 40, note("c"));
    clock.at(start + 20, [&] {
      ran.push_back("d");
      clock.at(start + 30, note("later"));
      clock.at(clock.now(), note("now"));
      clock.at(start, note("past"));  // due at once, after the tasks already due
    });
    clock.at(start - 1, note("late"));
    clock.cancel(doomed);  // the earliest: the timer turns to the next
    clock.cancel(doomed);
    QVERIFY(ran.empty());  // nothing inside at(), even what is due
    QTRY_COMPARE(ran.size(), std::size_t(8));
    QCOMPARE(ran, (Entries{"late", "b", "d", "now", "past", "later", "a", "c"}));
  }

  void aTaskRunsNoEarlierThanItsMoment() {
    QtScheduler clock;
    const Millis due = clock.now() + 30;
    Millis ranAt = -1;
    clock.at(due, [&] { ranAt = clock.now(); });
    QVERIFY(runUntil([&] { return ranAt >= 0; }));
    QVERIFY2(ranAt >= due, qPrintable(QStringLiteral("%1 < %2").arg(ranAt).arg(due)));
  }

  // Evenly spaced tasks, as a measurement's steps are, each run no earlier than its moment; a task
  // that holds the loop up makes the ones due meanwhile run at once after it, and those after
  // them run on their own moments again, not as late as it was.
  void spacedTasksKeepTheirMoments_data() {
    QTest::addColumn<int>("heldFor");
    QTest::newRow("none held up") << 0;
    QTest::newRow("one holding six periods") << 120;
  }
  void spacedTasksKeepTheirMoments() {
    QFETCH(int, heldFor);
    constexpr Millis kPeriod = 20;
    constexpr int kTasks = 10;
    QtScheduler clock;
    const Millis start = clock.now();
    std::vector<Millis> ranAt;
    for (int i = 1; i <= kTasks; ++i) {
      clock.at(start + kPeriod * i, [&, i] {
        ranAt.push_back(clock.now());
        if (i == 2) QTest::qSleep(heldFor);
      });
    }
    QVERIFY(runUntil([&] { return ranAt.size() == std::size_t(kTasks); }));
    for (int i = 1; i <= kTasks; ++i) {
      const Millis due = start + kPeriod * i;
      QVERIFY2(ranAt[std::size_t(i - 1)] >= due, qPrintable(QStringLiteral("task %1 ran at %2 < %3")
                                                                .arg(i)
                                                                .arg(ranAt[std::size_t(i - 1)])
                                                                .arg(due)));
    }
    const Millis lastLate = ranAt.back() - (start + kPeriod * kTasks);
    QVERIFY2(lastLate < 50,
             qPrintable(QStringLiteral("the last task ran %1 ms late").arg(lastLate)));
  }

  // A measurement schedules all its steps at once: one timer waits for them all, and none is left
  // running once they have run.
  void oneTimerForAHundredTasks() {
    QtScheduler clock;
    auto timers = [&clock] {
      return QAbstractEventDispatcher::instance()->registeredTimers(&clock).size();
    };
    int ran = 0;
    qsizetype mostTimers = 0;
    for (int i = 0; i < 100; ++i) {
      clock.at(clock.now() + i % 3, [&] {
        ++ran;
        mostTimers = std::max(mostTimers, timers());
      });
    }
    QCOMPARE(timers(), 1);
    QTRY_COMPARE(ran, 100);
    QCOMPARE(mostTimers, 1);
    QCOMPARE(timers(), 0);
  }
};

QTEST_GUILESS_MAIN(TestQtScheduler)
#include "tst_qt_scheduler.moc"
