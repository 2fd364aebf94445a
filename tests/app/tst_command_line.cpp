// SPDX-License-Identifier: GPL-3.0-or-later
// The real program's command line and its start without a usable display: what it prints, how
// it ends, and that it neither waits for a window nor aborts.
#include <QtTest>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// A display number no X server answers on here.
QString deadXDisplay() {
  // A number is free only when both its socket and its lock file are missing; either one alone
  // marks it as taken. If X90 has a socket and X91 only a lock file, the result is ":92".
  for (int number = 90; number < 200; ++number) {
    if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) &&
        !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
      return QStringLiteral(":%1").arg(number);
  }
  // An empty string means 90 to 199 are all taken; initTestCase turns that into a failure.
  return {};
}

}  // namespace

// Each test starts the built program as a child process and judges it purely from outside, by its
// exit and its two output streams. The table-driven test takes its dead display and its runtime
// directory from the two members, which must be ready before the first row runs.
class TestCommandLine : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this once before the other slots and skips them when it fails, so no row runs
  // without a runtime directory and a dead display number.
  void initTestCase() {
    QVERIFY(runtime_.isValid());
    deadX_ = deadXDisplay();
    QVERIFY(!deadX_.isEmpty());
  }

  // The values streamed into a row must follow the order and types of these columns.
  void endsAsStated_data() {
    QTest::addColumn<QStringList>("arguments");
    // NAME=value; DEAD_X and DEAD_WAYLAND stand for a display nobody serves.
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("firstOutputLine");  // empty: nothing on stdout
    QTest::addColumn<int>("errorLines");
    QTest::addColumn<QString>("inLastErrorLine");

    // With no settings the child has no display variable at all, because endsAsStated removes the
    // inherited ones.
    const QStringList none;
    const QStringList deadX{QStringLiteral("DISPLAY=DEAD_X")};
    const QString usage = QStringLiteral("Usage: humidity-lab [--help | --version]");
    const QString version = QStringLiteral("humidity-lab 1.0.0");
    const QString noSession = QStringLiteral("the program needs a graphical session");

    QTest::newRow("--help without any display")
        << QStringList{"--help"} << none << 0 << usage << 0 << QString();
    QTest::newRow("--version without any display")
        << QStringList{"--version"} << none << 0 << version << 0 << QString();
    QTest::newRow("--help leaves a dead display alone")
        << QStringList{"--help"} << deadX << 0 << usage << 0 << QString();
    QTest::newRow("--version leaves a dead display alone")
        << QStringList{"--version"} << deadX << 0 << version << 0 << QString();
    // With both options the first one decides: this row expects the usage text, the next has them
    // swapped and expects the version.
    QTest::newRow("--help first") << QStringList{"--help", "--version"} << none << 0 << usage << 0
                                  << QString();
    QTest::newRow("--version first")
        << QStringList{"--version", "--help"} << none << 0 << version << 0 << QString();

    // The display is dead too, yet the one error line names the argument and the status is 2, not
    // the 1 of a display failure: arguments are judged before any display is tried.
    QTest::newRow("unknown option") << QStringList{"--fullscreen"} << deadX << 2 << QString() << 1
                                    << QStringLiteral("unknown argument \"--fullscreen\"");
    QTest::newRow("Qt's own options are not taken")
        << QStringList{"-platform", "offscreen"} << deadX << 2 << QString() << 1
        << QStringLiteral("unknown argument \"-platform\"");
    // A valid first option does not excuse what follows: nothing goes to stdout, not even the
    // usage text.
    QTest::newRow("a word after --help") << QStringList{"--help", "extra"} << none << 2 << QString()
                                         << 1 << QStringLiteral("unknown argument \"extra\"");
    // An empty string is still an argument, unlike the empty list of the rows below, which asks
    // for a normal start.
    QTest::newRow("an empty argument") << QStringList{""} << none << 2 << QString() << 1
                                       << QStringLiteral("unknown argument \"\"");

    QTest::newRow("no display at all")
        << QStringList() << none << 1 << QString() << 1
        << QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set; ") + noSession;
    QTest::newRow("dead X display") << QStringList() << deadX << 1 << QString() << 1
                                    << QStringLiteral("cannot open the X display \"DEAD_X\"");
    QTest::newRow("dead Wayland display")
        << QStringList() << QStringList{"WAYLAND_DISPLAY=DEAD_WAYLAND"} << 1 << QString() << 1
        << QStringLiteral("cannot connect to the Wayland display \"DEAD_WAYLAND\"");
    QTest::newRow("both dead")
        << QStringList() << QStringList{"DISPLAY=DEAD_X", "WAYLAND_DISPLAY=DEAD_WAYLAND"} << 1
        << QString() << 1
        << QStringLiteral("cannot open the X display \"DEAD_X\" nor the Wayland display");
    QTest::newRow("X11 asked for, only Wayland given")
        << QStringList() << QStringList{"QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=DEAD_WAYLAND"} << 1
        << QString() << 1 << QStringLiteral("no display: DISPLAY is not set");
    // WAYLAND_DISPLAY is unset here, so the message carries Wayland's default socket name, and the
    // dead X display goes unmentioned.
    QTest::newRow("Wayland asked for, its socket missing")
        << QStringList() << QStringList{"QT_QPA_PLATFORM=wayland", "DISPLAY=DEAD_X"} << 1
        << QString() << 1 << QStringLiteral("cannot connect to the Wayland display \"wayland-0\"");
    // Qt names the plugin it cannot find on a line of its own first; the status is what counts.
    QTest::newRow("a window system that cannot start")
        << QStringList() << QStringList{"QT_QPA_PLATFORM=no-such-platform"} << 1 << QString() << 2
        << QStringLiteral("cannot start the window system");
  }

  void endsAsStated() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(int, status);
    QFETCH(QString, firstOutputLine);
    QFETCH(int, errorLines);
    QFETCH(QString, inLastErrorLine);

    const QString deadWayland = QStringLiteral("no-compositor-here");
    // Takes its text by value because replace() edits in place. It serves both the environment and
    // the expected message, so the two agree: DEAD_X becomes, say, ":90" in each.
    const auto substitute = [&](QString text) {
      return text.replace(QStringLiteral("DEAD_X"), deadX_)
          .replace(QStringLiteral("DEAD_WAYLAND"), deadWayland);
    };

    QProcessEnvironment processEnvironment = QProcessEnvironment::systemEnvironment();
    // A display inherited from the session running the tests would let the program open its window
    // and never end.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM"})
      processEnvironment.remove(QString::fromLatin1(name));
    // Wayland looks up a plain socket name in this directory; pointing it at an empty one keeps a
    // real compositor's socket out of reach.
    processEnvironment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    for (const QString& setting : environment) {
      // Splits at the first equals sign: in "DISPLAY=DEAD_X" it is at 7, so the name is the first
      // 7 characters and the value starts at 8.
      const qsizetype equals = setting.indexOf(QLatin1Char('='));
      processEnvironment.insert(setting.left(equals), substitute(setting.mid(equals + 1)));
    }

    QProcess program;
    program.setProcessEnvironment(processEnvironment);
    program.start(QStringLiteral(HUMIDITY_LAB_PROGRAM), arguments);
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
    // A program that opened its window would still be running.
    if (!program.waitForFinished(20000)) {
      // QFAIL returns from the function, so the child is ended and waited for first.
      program.kill();
      program.waitForFinished();
      QFAIL("the program did not end by itself");
    }
    const QString output = QString::fromUtf8(program.readAllStandardOutput());
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    // Checked before the exit code, which means nothing after a crash; an abort fails here.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), status);

    // The whole output must be empty, since comparing the first line alone would accept text after
    // a blank one.
    if (firstOutputLine.isEmpty()) {
      QCOMPARE(output, QString());
    } else {
      QCOMPARE(output.section(QLatin1Char('\n'), 0, 0), firstOutputLine);
    }
    QCOMPARE(errors.count(QLatin1Char('\n')), errorLines);
    if (errorLines > 0) {
      QVERIFY2(errors.endsWith(QLatin1Char('\n')), qPrintable(errors));
      // The closing newline leaves an empty last section, so the last real line is section -2:
      // "a\nb\n" splits into "a", "b" and "", giving "b".
      const QString last = errors.section(QLatin1Char('\n'), -2, -2);
      QVERIFY2(last.startsWith(QStringLiteral("humidity-lab: ")), qPrintable(last));
      QVERIFY2(last.contains(substitute(inLastErrorLine)), qPrintable(last));
    }
  }

  void helpTellsTheKeys() {
    QProcess program;
    program.start(QStringLiteral(HUMIDITY_LAB_PROGRAM), {QStringLiteral("--help")});
    QVERIFY(program.waitForFinished(20000));
    const QStringList lines = QString::fromUtf8(program.readAllStandardOutput()).split('\n');
    // Whole lines are compared, so a change in indentation or spacing fails as well as a change of
    // words.
    for (const char* line :
         {"  F5  \"измерить\": take the readings", "  F6  \"проверить\": check the four answers",
          "  F7  \"завершить\": finish the experiment",
          "  F8  say the thermometers' readings again (through a screen reader)"})
      QVERIFY2(lines.contains(QString::fromUtf8(line)), line);
  }

  void helpNamesBothOptions() {
    QProcess program;
    program.start(QStringLiteral(HUMIDITY_LAB_PROGRAM), {QStringLiteral("--help")});
    QVERIFY(program.waitForFinished(20000));
    const QString output = QString::fromUtf8(program.readAllStandardOutput());
    // The newline and two spaces demand an entry of its own: the usage line also contains "--help
    // ", but after a bracket.
    QVERIFY2(output.contains(QStringLiteral("\n  --help ")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("\n  --version ")), qPrintable(output));
  }

 private:
  QTemporaryDir runtime_;
  QString deadX_;
};

// The test itself runs without a GUI application object, so it needs no display either.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
