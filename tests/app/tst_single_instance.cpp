// SPDX-License-Identifier: GPL-3.0-or-later
// One running program per user and display: a later start shows the running window and ends,
// a killed program keeps nobody out, and a running program that never answers is not taken for
// an absent one.
#include <QLocalServer>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "single_instance.h"

namespace {

// A later start, as another process would make it; it waits for the running one's answer.
struct LaterStart {
  explicit LaterStart(const QString& path)
      : thread([this, path] {
          SingleInstance instance(path);
          first = instance.isFirst();
          status = instance.exitStatus();
          done = true;
        }) {}
  ~LaterStart() { thread.join(); }
  std::atomic<bool> done = false;
  std::atomic<bool> first = true;
  std::atomic<int> status = -1;
  std::thread thread;
};

}  // namespace

class TestSingleInstance : public QObject {
  Q_OBJECT

  QTemporaryDir folder_;
  QString path() const { return folder_.filePath(QStringLiteral("humidity-lab-test")); }

 private slots:
  void laterStartShowsTheRunningWindow_data() {
    QTest::addColumn<bool>("minimized");
    QTest::newRow("hidden") << false;
    QTest::newRow("minimized") << true;
  }
  void laterStartShowsTheRunningWindow() {
    QFETCH(bool, minimized);
    SingleInstance running(path());
    QVERIFY(running.isFirst());
    QWidget window;
    if (minimized) window.showMinimized();
    running.setWindow(&window);

    LaterStart later(path());
    QTRY_VERIFY(later.done);
    QVERIFY(!later.first);
    QCOMPARE(later.status, 0);
    QVERIFY(window.isVisible());
    QVERIFY(!(window.windowState() & Qt::WindowMinimized));
  }

  // Killed, a program leaves its lock file and its socket behind; the kernel has dropped the
  // lock itself.
  void killedProgramKeepsNobodyOut() {
    const QByteArray lock = QFile::encodeName(path() + QStringLiteral(".lock"));
    const int held = ::open(lock.constData(), O_RDWR | O_CREAT, 0600);
    QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
    ::close(held);
    const QByteArray socketPath = QFile::encodeName(path() + QStringLiteral(".socket"));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, socketPath.constData(), sizeof address.sun_path);
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QCOMPARE(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
    QVERIFY(QFile::exists(QString::fromLocal8Bit(socketPath)));

    SingleInstance running(path());
    QVERIFY(running.isFirst());
    QWidget window;
    running.setWindow(&window);
    LaterStart later(path());
    QTRY_VERIFY(later.done);
    QVERIFY(!later.first);
    QCOMPARE(later.status, 0);
    QVERIFY(window.isVisible());
  }

  void endedProgramLetsTheNextOneRun() {
    { SingleInstance running(path()); }
    SingleInstance next(path());
    QVERIFY(next.isFirst());
  }

  // A program that holds the lock but does not answer is not gone: the later start must not
  // run beside it, and says it could not reach it.
  void laterStartGivesUpOnASilentProgram() {
    const QByteArray lock = QFile::encodeName(path() + QStringLiteral(".lock"));
    const int held = ::open(lock.constData(), O_RDWR | O_CREAT, 0600);
    QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
    QElapsedTimer waited;
    waited.start();
    SingleInstance later(path());
    QVERIFY(!later.isFirst());
    QCOMPARE(later.exitStatus(), 1);
    QVERIFY(waited.elapsed() >= 5000);
    ::close(held);
  }

  void withoutALockItRunsAlone() {
    SingleInstance alone(folder_.filePath(QStringLiteral("missing/humidity-lab-test")));
    QVERIFY(alone.isFirst());
  }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
