// SPDX-License-Identifier: GPL-3.0-or-later
// One running program per user and display: a later start shows the running window and ends,
// a killed program keeps nobody out, and a running program that never answers is not taken for
// an absent one.
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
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

// A bare connection to the running program's socket; -1 if there is none to be had.
int connectToSocket(const QString& path) {
  const QByteArray file = QFile::encodeName(path + QStringLiteral(".socket"));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  qstrncpy(address.sun_path, file.constData(), sizeof address.sun_path);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  // Never wait on a server that is stuck.
  const timeval patience{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  return fd;
}

// Sends `request`, ends the sending side and collects everything the program says back until it
// closes, on a thread of its own so that the program's event loop can run meanwhile.
struct RawCaller {
  RawCaller(int fd, const QByteArray& request)
      : thread([this, fd, request] {
          ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
          ::shutdown(fd, SHUT_WR);
          char chunk[64];
          ssize_t got;
          while ((got = ::read(fd, chunk, sizeof chunk)) > 0) reply.append(chunk, got);
          closedByProgram = got == 0 || errno == ECONNRESET;
          ::close(fd);
          done = true;
        }) {}
  ~RawCaller() { thread.join(); }
  QByteArray reply;
  std::atomic<bool> closedByProgram = false;
  std::atomic<bool> done = false;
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

  // Only the one request is answered, and only when it is complete; anything else is hung up on
  // without the window being touched.
  void answersTheShowRequestAlone_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("shown");
    QTest::newRow("show") << QByteArray("show\n") << QByteArray("shown\n") << true;
    QTest::newRow("show, then more") << QByteArray("show\nshow\n") << QByteArray("shown\n") << true;
    QTest::newRow("another word") << QByteArray("hide\n") << QByteArray() << false;
    QTest::newRow("longer word") << QByteArray("showing\n") << QByteArray() << false;
    QTest::newRow("cut short") << QByteArray("sho") << QByteArray() << false;
    QTest::newRow("nothing") << QByteArray() << QByteArray() << false;
  }
  void answersTheShowRequestAlone() {
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    QFETCH(bool, shown);
    SingleInstance running(path());
    QWidget window;
    running.setWindow(&window);
    const int fd = connectToSocket(path());
    QVERIFY(fd != -1);
    RawCaller caller(fd, request);
    QTRY_VERIFY(caller.done);
    QVERIFY(caller.closedByProgram);
    QCOMPARE(caller.reply, reply);
    QCOMPARE(window.isVisible(), shown);
  }

  // A connection that stops half way through its request holds up no later start.
  void stalledCallerHoldsUpNobody() {
    SingleInstance running(path());
    QWidget window;
    running.setWindow(&window);
    const int stalled = connectToSocket(path());
    QVERIFY(stalled != -1);
    QCOMPARE(::send(stalled, "sho", 3, MSG_NOSIGNAL), 3);
    QTest::qWait(50);  // the program has taken in what there is
    LaterStart later(path());
    QTRY_VERIFY(later.done);
    QCOMPARE(later.status, 0);
    QVERIFY(window.isVisible());
    ::close(stalled);
  }

  // However open the creating process's mask, the socket is the user's alone, and nothing of its
  // making is left beside it.
  void socketIsTheUsersAlone() {
    const mode_t mask = ::umask(0);
    {
      SingleInstance running(path());
      ::umask(mask);
      struct stat socket {};
      QCOMPARE(::lstat(QFile::encodeName(path() + QStringLiteral(".socket")).constData(), &socket),
               0);
      QVERIFY(S_ISSOCK(socket.st_mode));
      QCOMPARE(socket.st_uid, ::getuid());
      QCOMPARE(socket.st_mode & 07777, mode_t(0700));
      QCOMPARE(
          QDir(folder_.path())
              .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
          QStringList({QStringLiteral("humidity-lab-test.lock"),
                       QStringLiteral("humidity-lab-test.socket")}));
    }
    // Gone with the program; the lock file stays for the next one.
    QCOMPARE(QDir(folder_.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList({QStringLiteral("humidity-lab-test.lock")}));
  }

  void withoutALockItRunsAlone() {
    SingleInstance alone(folder_.filePath(QStringLiteral("missing/humidity-lab-test")));
    QVERIFY(alone.isFirst());
  }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
