// SPDX-License-Identifier: GPL-3.0-or-later
// The program's clock on the real event loop: the order the exercise relies on, and one timer for
// however many tasks wait.
#include <QAbstractEventDispatcher>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "qt_scheduler.h"

using exercise::Millis;
using Entries = std::vector<std::string>;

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
    QTRY_VERIFY(ranAt >= 0);
    QVERIFY2(ranAt >= due, qPrintable(QStringLiteral("%1 < %2").arg(ranAt).arg(due)));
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
