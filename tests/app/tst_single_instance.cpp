// SPDX-License-Identifier: GPL-3.0-or-later
// One running program per session where no X screen is switched: its name on the session bus.
// A later start shows the running window and ends; it waits for a running one that is closing
// and then runs itself, gives up on one that never answers, and never runs beside it. Run on a
// private bus (dbus-run-session). The X11 token is tried on a real server (tests/xorg).
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QThread>
#include <QWidget>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

#include "single_instance.h"

namespace {

const QString kName = QStringLiteral("org.humiditylab.HumidityLab");

// A later start, as another process would make it: a connection of its own, on a thread of its
// own, so that the running program's event loop can answer meanwhile.
struct LaterStart {
  LaterStart()
      : thread([this] {
          const QString connection = QStringLiteral("later start");
          {
            const SingleInstance instance(
                QDBusConnection::connectToBus(QDBusConnection::SessionBus, connection));
            first = instance.isFirst();
            status = instance.exitStatus();
          }
          QDBusConnection::disconnectFromBus(connection);
          done = true;
        }) {
    waited.start();
  }
  ~LaterStart() { thread.join(); }
  QElapsedTimer waited;
  std::atomic<bool> done = false;
  std::atomic<bool> first = false;
  std::atomic<int> status = -1;
  std::thread thread;
};

bool nameHasOwner() {
  return QDBusConnection::sessionBus().interface()->isServiceRegistered(kName);
}

}  // namespace

class TestSingleInstance : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (!QDBusConnection::sessionBus().isConnected()) QSKIP("needs a session bus");
  }

  void laterStartMeetsTheRunningProgram_data() {
    QTest::addColumn<QString>("running");
    QTest::addColumn<bool>("laterRuns");
    QTest::addColumn<int>("status");  // of a later start that does not run
    QTest::addColumn<int>("atLeastMs");
    QTest::newRow("window hidden") << "hidden" << false << 0 << 0;
    QTest::newRow("window minimized") << "minimized" << false << 0 << 0;
    // It shows itself once made.
    QTest::newRow("window not made yet") << "starting" << false << 0 << 0;
    QTest::newRow("closing, ends a second later") << "closing" << true << 0 << 1000;
    QTest::newRow("event loop stuck") << "stuck" << false << 1 << 5000;
    QTest::newRow("ended") << "ended" << true << 0 << 0;
  }
  void laterStartMeetsTheRunningProgram() {
    QFETCH(QString, running);
    QFETCH(bool, laterRuns);
    QFETCH(int, status);
    QFETCH(int, atLeastMs);

    auto first = std::make_unique<SingleInstance>(QDBusConnection::sessionBus());
    QVERIFY(first->isFirst());
    QVERIFY(nameHasOwner());
    auto window = std::make_unique<QWidget>();
    if (running == QLatin1String("minimized")) window->showMinimized();
    if (running != QLatin1String("starting")) first->setWindow(window.get());
    if (running == QLatin1String("closing")) window.reset();
    QThread stuck;  // never started: calls for what lives there are never delivered
    if (running == QLatin1String("stuck")) first->moveToThread(&stuck);
    if (running == QLatin1String("ended")) first.reset();

    LaterStart later;
    if (running == QLatin1String("closing")) {
      QTest::qWait(1000);
      QVERIFY(!later.done);
      first.reset();
    }
    QTRY_VERIFY_WITH_TIMEOUT(later.done, 10000);
    const qint64 ms = later.waited.elapsed();
    QCOMPARE(later.first, laterRuns);
    if (!laterRuns) QCOMPARE(later.status, status);
    QVERIFY2(ms >= atLeastMs && ms < atLeastMs + 2000, qPrintable(QString::number(ms)));
    const bool asked = running == QLatin1String("hidden") || running == QLatin1String("minimized");
    if (asked) {
      QVERIFY(window->isVisible());
      QVERIFY(!(window->windowState() & Qt::WindowMinimized));
    }
    // The name goes with its holder.
    first.reset();
    QTRY_VERIFY(!nameHasOwner());
  }

  void withoutABusItRunsAlone() {
    const QString name = QStringLiteral("nowhere");
    {
      const SingleInstance alone(
          QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), name));
      QVERIFY(alone.isFirst());
    }
    QDBusConnection::disconnectFromBus(name);
  }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
