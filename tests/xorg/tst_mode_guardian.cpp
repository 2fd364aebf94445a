// SPDX-License-Identifier: GPL-3.0-or-later
// The guardian process against a real X server: it gives the saved configuration back when the
// program's end of the socket closes without a release, and only then; it holds nothing of the
// program's and outlives the signals meant for the program. It holds the program's token on the
// server: a later start is shown the running window or waits for the holder to go, never while
// a killed program's mode is not back yet, and nothing switches without the token. Runs on the
// throwaway server that with_dummy_xorg.sh starts and names in DUMMY_XORG_DISPLAY and DISPLAY.
#include <QtTest>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <functional>
#include <thread>

#include "mode_guardian.h"
#include "observed_screen.h"
#include "x11_token.h"
#include "xrandr_screen_mode.h"

namespace {

// The helper program as built; a path with nothing there has the program fork the helper instead.
const QString kHelperProgram = QStringLiteral(HUMIDITY_GUARD_HELPER);
const QString kNoHelperProgram = QStringLiteral("/nonexistent/humidity-guard");

ModeGuardian startGuardian(const QString& helper = kHelperProgram) {
  return ModeGuardian::start(helper.toStdString());
}

// For a test that must hold for the helper program and for its forked stand-in alike.
void addHelperRows() {
  QTest::addColumn<QString>("helperProgram");
  QTest::newRow("its program") << kHelperProgram;
  QTest::newRow("forked where its program is missing") << kNoHelperProgram;
}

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

// The program's side of a guardian's socket, served on a thread of its own as the program's
// event loop would: it counts the requests to show the window and answers them.
class Program {
 public:
  explicit Program(ModeGuardian& guardian)
      : thread_([this, &guardian] {
          while (!stop_) {
            pollfd socket{guardian.descriptor(), POLLIN, 0};
            if (::poll(&socket, 1, 20) <= 0) continue;
            const ModeGuardian::Request request = guardian.takeRequest();
            if (request == ModeGuardian::Request::HelperGone) return;
            if (request != ModeGuardian::Request::Show) continue;
            ++requests;
            guardian.acknowledgeShown();
          }
        }) {}
  ~Program() {
    stop_ = true;
    thread_.join();
  }
  std::atomic<int> requests = 0;

 private:
  std::atomic<bool> stop_ = false;
  std::thread thread_;
};

// A connection of the test's own that holds one of the token's selections, as another client
// would; it lets go when it closes.
class Holder {
 public:
  Holder(const QByteArray& displayName, bool guardianSelection)
      : display_(XOpenDisplay(displayName.constData())) {
    const x11token::Names names = x11token::namesFor(display_);
    XSetSelectionOwner(display_, guardianSelection ? names.guardian : names.program,
                       x11token::makeWindow(display_), CurrentTime);
    XSync(display_, False);
  }
  ~Holder() { close(); }
  void close() {
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
  }

 private:
  Display* display_;
};

// Runs `job` after `delayMs` on a thread of its own.
class Later {
 public:
  Later(int delayMs, std::function<void()> job)
      : thread_([delayMs, job = std::move(job)] {
          std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
          job();
        }) {}
  ~Later() { thread_.join(); }

 private:
  std::thread thread_;
};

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

  // Every guardian a test started has ended once its program let it go: none lingers.
  void cleanup() {
    const auto reaped = [] {
      for (const pid_t pid : guardians()) ended(pid);
      return guardians().isEmpty();
    };
    QTRY_VERIFY_WITH_TIMEOUT(reaped(), 10000);
  }

  void restoresWhenTheProgramGoesUntold_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QByteArray>("spelling");
    QTest::addColumn<QString>("helperProgram");
    const QByteArray asGiven = qgetenv("DISPLAY");
    // The same display in 300 bytes: a screen number with leading zeros.
    const QByteArray long300 = asGiven + ".0" + QByteArray(300 - asGiven.size() - 2, '0');
    QTest::newRow("60 Hz") << QStringLiteral("1920x1080 at 60 Hz") << asGiven << kHelperProgram;
    QTest::newRow("49.93 Hz") << QStringLiteral("1920x1080 at 49.93 Hz") << asGiven
                              << kHelperProgram;
    QTest::newRow("a larger screen")
        << QStringLiteral("1920x1080 on a 2400x1350 screen") << asGiven << kHelperProgram;
    QTest::newRow("a display named in 300 bytes")
        << QStringLiteral("1920x1080 at 49.93 Hz") << long300 << kHelperProgram;
    QTest::newRow("49.93 Hz, forked where its program is missing")
        << QStringLiteral("1920x1080 at 49.93 Hz") << asGiven << kNoHelperProgram;
  }
  void restoresWhenTheProgramGoesUntold() {
    QFETCH(QString, start);
    QFETCH(QByteArray, spelling);
    QFETCH(QString, helperProgram);
    QVERIFY(setStartConfiguration(output_, start));
    const ObservedScreen before = observeScreen(display_);
    const QByteArray asGiven = qgetenv("DISPLAY");
    qputenv("DISPLAY", spelling);  // the guardian opens the display the program was given
    ModeGuardian guardian = startGuardian(helperProgram);
    qputenv("DISPLAY", asGiven);
    const pid_t helper = theGuardian();
    QVERIFY(helper > 0);
    {
      XRandrScreenMode mode(spelling.constData(), &guardian);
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
    ModeGuardian guardian = startGuardian();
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
    ModeGuardian guardian = startGuardian();
    const pid_t helper = theGuardian();
    QVERIFY(helper > 0);
    QVERIFY(xrandr({"--output", output_, "--mode", "1280x1024", "--fb", "1280x1024"}));
    guardian = ModeGuardian();
    QTRY_VERIFY(ended(helper));
    QCOMPARE(observeScreen(display_).primary, QSize(1280, 1024));
  }

  // The child that forks the helper is reaped once the helper has answered: no ended child is
  // left waiting. (This test adopts the helper itself, so the helper is its running child.)
  void leavesNoEndedChildBehind_data() { addHelperRows(); }
  void leavesNoEndedChildBehind() {
    QFETCH(QString, helperProgram);
    ModeGuardian guardian = startGuardian(helperProgram);
    const pid_t helper = theGuardian();
    QVERIFY(helper > 0);
    guardian.verdict();
    QCOMPARE(::waitpid(-1, nullptr, WNOHANG), pid_t(0));
    guardian.release();
    QTRY_VERIFY(ended(helper));
  }

  // It keeps no terminal, pipe or folder of the program's busy, and a Ctrl+C or a session's
  // SIGTERM meant for the program does not end it first. Started as its own program, it is that
  // program, and its command line holds nothing but its name: not the key, which any local
  // user could read there.
  void guardianHoldsNothingOfTheProgram_data() { addHelperRows(); }
  void guardianHoldsNothingOfTheProgram() {
    QFETCH(QString, helperProgram);
    int inherited[2];
    QCOMPARE(::pipe(inherited), 0);  // without close-on-exec, as a launcher might leave one
    ModeGuardian guardian = startGuardian(helperProgram);
    const pid_t helper = theGuardian();
    QVERIFY(helper > 0);
    const QString executable = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(helper));
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(helper));
    QVERIFY(commandLine.open(QIODevice::ReadOnly));
    if (helperProgram == kHelperProgram) {
      QCOMPARE(executable, QFileInfo(kHelperProgram).canonicalFilePath());
      QCOMPARE(commandLine.readAll(), QByteArray("humidity-guard", 15));
    } else {
      QCOMPARE(executable, QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    }
    // The standard streams on /dev/null, the program's socket and its own X connection.
    QTRY_COMPARE(descriptors(helper), (QStringList{"0", "1", "2", "3", "4"}));
    for (const char* fd : {"0", "1", "2"})
      QCOMPARE(QFile::symLinkTarget(QStringLiteral("/proc/%1/fd/%2").arg(helper).arg(fd)),
               QStringLiteral("/dev/null"));
    for (const char* fd : {"3", "4"})
      QVERIFY(QFile::symLinkTarget(QStringLiteral("/proc/%1/fd/%2").arg(helper).arg(fd))
                  .contains(QLatin1String("socket:")));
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

  // A later start finds the token held: it is shown the window by a guardian whose program
  // answers, gives up on a holder that stays silent, and takes the token once the holder has
  // gone. A program whose guardian has gone still keeps others out.
  void laterStartMeetsTheHolder_data() {
    QTest::addColumn<QString>("holder");
    QTest::addColumn<int>("endsAfterMs");  // -1: it stays
    QTest::addColumn<ModeGuardian::Verdict>("verdict");
    const auto shown = ModeGuardian::Verdict::Shown;
    const auto silent = ModeGuardian::Verdict::Silent;
    const auto owner = ModeGuardian::Verdict::Owner;
    QTest::newRow("a guardian whose program answers") << "answering guardian" << -1 << shown;
    QTest::newRow("a guardian whose program is busy") << "silent guardian" << -1 << silent;
    QTest::newRow("a program whose guardian has gone") << "program alone" << -1 << silent;
    QTest::newRow("a guardian released meanwhile") << "silent guardian" << 1000 << owner;
    QTest::newRow("a program alone that ends meanwhile") << "program alone" << 1000 << owner;
  }
  void laterStartMeetsTheHolder() {
    QFETCH(QString, holder);
    QFETCH(int, endsAfterMs);
    QFETCH(ModeGuardian::Verdict, verdict);
    ModeGuardian first;
    std::optional<Holder> programAlone;
    std::optional<Program> program;
    if (holder == QLatin1String("program alone")) {
      programAlone.emplace(display_, false);
    } else {
      first = startGuardian();
      QVERIFY(first.holdsToken());
      // A busy program reads nothing.
      if (holder == QLatin1String("answering guardian")) program.emplace(first);
    }
    std::optional<Later> ending;
    if (endsAfterMs >= 0)
      ending.emplace(endsAfterMs, [&] { programAlone ? programAlone->close() : first.release(); });

    QElapsedTimer waited;
    waited.start();
    ModeGuardian later = startGuardian();
    QCOMPARE(later.verdict(), verdict);
    const qint64 ms = waited.elapsed();
    if (verdict == ModeGuardian::Verdict::Shown) {
      QVERIFY2(ms < 2000, qPrintable(QString::number(ms)));
      QCOMPARE(program->requests, 1);
    } else if (verdict == ModeGuardian::Verdict::Silent) {
      QVERIFY2(ms >= 5000, qPrintable(QString::number(ms)));  // it was patient
    } else {
      QVERIFY2(ms >= endsAfterMs && ms < 5000, qPrintable(QString::number(ms)));
    }
    ending.reset();
    program.reset();
    later.release();
    first.release();
  }

  // The switcher switches only for a guardian that holds the token, in its own name, with the
  // program's selection free; otherwise the screen keeps its mode.
  void switchesOnlyWithItsOwnToken_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("its guardian holds the token") << "own token" << QSize(1600, 900);
    QTest::newRow("another copy holds it") << "another copy" << QSize(1920, 1080);
    QTest::newRow("another client took the guardian's selection")
        << "guardian selection taken" << QSize(1920, 1080);
    QTest::newRow("another client holds the program's selection")
        << "program selection taken" << QSize(1920, 1080);
    QTest::newRow("no helper") << "no helper" << QSize(1920, 1080);
  }
  void switchesOnlyWithItsOwnToken() {
    QFETCH(QString, situation);
    QFETCH(QSize, expected);
    QVERIFY(setStartConfiguration(output_, QStringLiteral("1920x1080 at 60 Hz")));
    const ObservedScreen before = observeScreen(display_);
    ModeGuardian other;
    std::optional<Program> otherProgram;
    if (situation == QLatin1String("another copy")) {
      other = startGuardian();
      QVERIFY(other.holdsToken());
      otherProgram.emplace(other);
    }
    ModeGuardian guardian;
    if (situation != QLatin1String("no helper")) guardian = startGuardian();
    QCOMPARE(guardian.holdsToken(),
             situation != QLatin1String("another copy") && situation != QLatin1String("no helper"));
    std::optional<Holder> taken;
    if (situation.endsWith(QLatin1String("selection taken")))
      taken.emplace(display_, situation.startsWith(QLatin1String("guardian")));
    {
      XRandrScreenMode mode(display_.constData(), &guardian);
      QVERIFY(mode.canSwitch());
      mode.SetResolution(1600, 900);
      QCOMPARE(observeScreen(display_).primary, expected);
      mode.SetResolution(1920, 1080);
    }
    QCOMPARE(observeScreen(display_).configuration(), before.configuration());
    taken.reset();
    otherProgram.reset();
    other.release();
    guardian.release();
  }

  // The token lasts until a killed program's mode is back: a start while the guardian is still
  // restoring gets no verdict until then. The guardian's restore is held up by a grab of the
  // test's own and frozen where it has begun.
  void laterStartWaitsUntilTheModeIsBack() {
    QVERIFY(setStartConfiguration(output_, QStringLiteral("1920x1080 at 49.93 Hz")));
    const ObservedScreen before = observeScreen(display_);
    ModeGuardian killed = startGuardian();
    const pid_t helper = theGuardian();
    QVERIFY(helper > 0);
    XRandrScreenMode(display_.constData(), &killed).SetResolution(1600, 900);
    QCOMPARE(observeScreen(display_).primary, QSize(1600, 900));

    Display* grabber = XOpenDisplay(display_.constData());
    XGrabServer(grabber);
    XSync(grabber, False);
    killed = ModeGuardian();  // the program is gone
    QTest::qWait(300);        // the guardian has seen it and asked the server for its first step
    QCOMPARE(::kill(helper, SIGSTOP), 0);
    XUngrabServer(grabber);
    XCloseDisplay(grabber);

    ModeGuardian later = startGuardian();
    pollfd verdict{later.descriptor(), POLLIN, 0};
    const int ready = ::poll(&verdict, 1, 1500);
    QCOMPARE(::kill(helper, SIGCONT), 0);
    QCOMPARE(ready, 0);
    QCOMPARE(later.verdict(), ModeGuardian::Verdict::Owner);
    QCOMPARE(observeScreen(display_).configuration(), before.configuration());
    later.release();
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
