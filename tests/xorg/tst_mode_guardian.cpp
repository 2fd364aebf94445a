// SPDX-License-Identifier: GPL-3.0-or-later
// The guardian process against a real X server: it gives the saved configuration back when the
// program's end of the socket closes without a release, and only then; it holds nothing of the
// program's and outlives the signals meant for the program. Runs on the throwaway server that
// with_dummy_xorg.sh starts and names in DUMMY_XORG_DISPLAY.
#include <QtTest>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "mode_guardian.h"
#include "observed_screen.h"
#include "xrandr_screen_mode.h"

namespace {

// The guardians whose parent this process has become (it is their subreaper); zombies included.
QList<pid_t> guardians() {
  QList<pid_t> found;
  const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
  for (const QString& entry : entries) {
    bool isPid = false;
    const pid_t pid = entry.toInt(&isPid);
    QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
    if (!isPid || !stat.open(QIODevice::ReadOnly)) continue;
    // "pid (name) state ppid ..."
    const QByteArray line = stat.readAll();
    const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (line.mid(open + 1, close - open - 1) == "humidity-guard" &&
        fields.value(1).toInt() == getpid())
      found.append(pid);
  }
  return found;
}

pid_t theGuardian() {
  QList<pid_t> found;
  if (!QTest::qWaitFor([&] { return !(found = guardians()).isEmpty(); }, 5000)) return 0;
  return found.size() == 1 ? found.first() : 0;
}

// True once the process has ended (and is reaped).
bool ended(pid_t pid) {
  const pid_t got = ::waitpid(pid, nullptr, WNOHANG);
  return got == pid || (got == -1 && errno == ECHILD);
}

QStringList descriptors(pid_t pid) {
  QStringList names =
      QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::Files | QDir::System);
  std::sort(names.begin(), names.end());
  return names;
}

QSize toQSize(std::optional<ScreenSize> size) {
  return size ? QSize(size->width, size->height) : QSize();
}

}  // namespace

class TestModeGuardian : public QObject {
  Q_OBJECT

  QByteArray display_;
  QString output_;

 private slots:
  void initTestCase() {
    display_ = qgetenv("DUMMY_XORG_DISPLAY");
    if (display_.isEmpty()) QSKIP("needs the dummy server of with_dummy_xorg.sh");
    output_ = observeScreen(display_).output;
    QVERIFY(!output_.isEmpty());
    QVERIFY(guardians().isEmpty());
  }

  void restoresWhenTheProgramGoesUntold_data() {
    QTest::addColumn<QString>("start");
    QTest::newRow("60 Hz") << QStringLiteral("1920x1080 at 60 Hz");
    QTest::newRow("49.93 Hz") << QStringLiteral("1920x1080 at 49.93 Hz");
    QTest::newRow("a larger screen") << QStringLiteral("1920x1080 on a 2400x1350 screen");
  }
  void restoresWhenTheProgramGoesUntold() {
    QFETCH(QString, start);
    QVERIFY(setStartConfiguration(output_, start));
    const ObservedScreen before = observeScreen(display_);
    ModeGuardian guardian = ModeGuardian::start();
    const pid_t helper = theGuardian();
    QVERIFY(helper > 0);
    {
      XRandrScreenMode mode(display_.constData(), &guardian);
      QCOMPARE(toQSize(mode.SetResolution(1600, 900)), QSize(1600, 900));
    }  // gone without restoring, as a killed program would be
    QTest::qWait(200);
    QVERIFY(!ended(helper));
    QCOMPARE(observeScreen(display_).primary, QSize(1600, 900));

    guardian = ModeGuardian();  // the socket closes, as at the end of the process
    QTRY_VERIFY(ended(helper));
    QCOMPARE(observeScreen(display_).configuration(), before.configuration());
  }

  void releasedGuardianEndsAndTouchesNothing() {
    QVERIFY(setStartConfiguration(output_, QStringLiteral("1920x1080 at 60 Hz")));
    ModeGuardian guardian = ModeGuardian::start();
    const pid_t helper = theGuardian();
    QVERIFY(helper > 0);
    XRandrScreenMode mode(display_.constData(), &guardian);
    mode.SetResolution(1600, 900);
    mode.SetResolution(1920, 1080);
    // Gone while the program still runs: it never outlives the program's own restore.
    QTRY_VERIFY(ended(helper));
    QVERIFY(xrandr({"--output", output_, "--mode", "1280x1024", "--fb", "1280x1024"}));
    guardian = ModeGuardian();
    QTest::qWait(300);
    QCOMPARE(observeScreen(display_).primary, QSize(1280, 1024));
  }

  void guardianGivenNothingRestoresNothing() {
    QVERIFY(setStartConfiguration(output_, QStringLiteral("1920x1080 at 60 Hz")));
    ModeGuardian guardian = ModeGuardian::start();
    const pid_t helper = theGuardian();
    QVERIFY(helper > 0);
    QVERIFY(xrandr({"--output", output_, "--mode", "1280x1024", "--fb", "1280x1024"}));
    guardian = ModeGuardian();
    QTRY_VERIFY(ended(helper));
    QCOMPARE(observeScreen(display_).primary, QSize(1280, 1024));
  }

  // It keeps no terminal, pipe or folder of the program's busy, and a Ctrl+C or a session's
  // SIGTERM meant for the program does not end it first.
  void guardianHoldsNothingOfTheProgram() {
    int inherited[2];
    QCOMPARE(::pipe(inherited), 0);  // without close-on-exec, as a launcher might leave one
    ModeGuardian guardian = ModeGuardian::start();
    const pid_t helper = theGuardian();
    QVERIFY(helper > 0);
    QTRY_COMPARE(descriptors(helper), (QStringList{"0", "1", "2", "3"}));
    for (const char* fd : {"0", "1", "2"})
      QCOMPARE(QFile::symLinkTarget(QStringLiteral("/proc/%1/fd/%2").arg(helper).arg(fd)),
               QStringLiteral("/dev/null"));
    QCOMPARE(QFile::symLinkTarget(QStringLiteral("/proc/%1/cwd").arg(helper)), QStringLiteral("/"));
    QVERIFY(::getsid(helper) != ::getsid(0));
    QVERIFY(::getpgid(helper) != ::getpgrp());

    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) QCOMPARE(::kill(helper, signal), 0);
    QTest::qWait(200);
    QVERIFY(!ended(helper));
    ::close(inherited[0]);
    ::close(inherited[1]);
    guardian.release();
    QTRY_VERIFY(ended(helper));
  }
};

int main(int argc, char* argv[]) {
  // Orphans come to this process, so the test can see the guardian, whom nobody waits for, end.
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  QCoreApplication application(argc, argv);
  TestModeGuardian test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_mode_guardian.moc"
