// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up's screen mode switch, done on a thread of its own while the window is built.
#include <QApplication>
#include <QtTest>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "Unit1.h"
#include "manual_scheduler.h"
#include "scripted_random.h"
#include "switch_ahead.h"

Q_DECLARE_METATYPE(ScreenSize)

namespace {

// What reached the switcher, in order, and on which thread.
struct Call {
  QString what;
  std::thread::id thread;
};

class LoggingScreenMode final : public ScreenMode {
 public:
  explicit LoggingScreenMode(std::vector<Call>& log) : log_(log) {}
  std::optional<ScreenSize> currentSize() override {
    note(QStringLiteral("size"));
    return current_;
  }
  std::optional<ScreenSize> SetResolution(std::uint16_t width, std::uint16_t height) override {
    note(QStringLiteral("switch %1x%2").arg(width).arg(height));
    current_ = {width, height};
    return current_;
  }

 private:
  void note(const QString& what) {
    const std::lock_guard lock(mutex_);
    log_.push_back({what, std::this_thread::get_id()});
  }
  std::vector<Call>& log_;
  std::mutex mutex_;
  ScreenSize current_{1920, 1080};
};

QStringList whatReached(const std::vector<Call>& log) {
  QStringList calls;
  for (const Call& call : log) calls << call.what;
  return calls;
}

QString text(const std::optional<ScreenSize>& size) {
  return size ? QStringLiteral("%1x%2").arg(size->width).arg(size->height) : QStringLiteral("-");
}

}  // namespace

class TestSwitchAhead : public QObject {
  Q_OBJECT

 private slots:
  void switchesWhileTheCallerGoesOn();
  void handsOverOnlyTheStartCalls_data();
  void handsOverOnlyTheStartCalls();
  void windowUsesTheSwitchDoneAhead();
};

void TestSwitchAhead::switchesWhileTheCallerGoesOn() {
  std::vector<Call> log;
  std::promise<void> callerWentOn;
  std::future<void> wentOn = callerWentOn.get_future();
  bool madeAfterTheCallerWentOn = false;
  {
    SwitchAhead ahead(
        [&]() -> std::unique_ptr<ScreenMode> {
          // Done on the caller's thread, this would wait in vain.
          madeAfterTheCallerWentOn =
              wentOn.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
          return std::make_unique<LoggingScreenMode>(log);
        },
        {1600, 900});
    callerWentOn.set_value();
    QCOMPARE(text(ahead.currentSize()), QStringLiteral("1920x1080"));
    QCOMPARE(text(ahead.SetResolution(1600, 900)), QStringLiteral("1600x900"));
    // Asked for by then, and not again.
    QCOMPARE(whatReached(log), QStringList({"size", "switch 1600x900"}));
    for (const Call& call : log) QVERIFY(call.thread != std::this_thread::get_id());
    QCOMPARE(text(ahead.SetResolution(1920, 1080)), QStringLiteral("1920x1080"));
    QCOMPARE(log.back().thread, std::this_thread::get_id());
  }
  QVERIFY(madeAfterTheCallerWentOn);
}

void TestSwitchAhead::handsOverOnlyTheStartCalls_data() {
  QTest::addColumn<QStringList>("asked");
  QTest::addColumn<QStringList>("answers");
  QTest::addColumn<QStringList>("reached");

  QTest::newRow("start, then the way back")
      << QStringList{"size", "switch 1600x900", "switch 1920x1080"}
      << QStringList{"1920x1080", "1600x900", "1920x1080"}
      << QStringList{"size", "switch 1600x900", "switch 1920x1080"};
  QTest::newRow("the size asked again after the switch")
      << QStringList{"size", "switch 1600x900", "size"}
      << QStringList{"1920x1080", "1600x900", "1600x900"}
      << QStringList{"size", "switch 1600x900", "size"};
  QTest::newRow("the switch asked for first")
      << QStringList{"switch 1600x900", "size"} << QStringList{"1600x900", "1600x900"}
      << QStringList{"size", "switch 1600x900", "size"};
  QTest::newRow("another size asked for")
      << QStringList{"size", "switch 1280x1024"} << QStringList{"1920x1080", "1280x1024"}
      << QStringList{"size", "switch 1600x900", "switch 1280x1024"};
  QTest::newRow("the switch asked for twice")
      << QStringList{"size", "switch 1600x900", "switch 1600x900"}
      << QStringList{"1920x1080", "1600x900", "1600x900"}
      << QStringList{"size", "switch 1600x900", "switch 1600x900"};
}

void TestSwitchAhead::handsOverOnlyTheStartCalls() {
  QFETCH(QStringList, asked);
  QFETCH(QStringList, answers);
  QFETCH(QStringList, reached);
  std::vector<Call> log;
  SwitchAhead ahead([&log] { return std::make_unique<LoggingScreenMode>(log); }, {1600, 900});
  QStringList answered;
  for (const QString& call : asked) {
    if (call == QLatin1String("size")) {
      answered << text(ahead.currentSize());
    } else {
      const QStringList size = call.section(' ', 1).split('x');
      answered << text(
          ahead.SetResolution(std::uint16_t(size[0].toUInt()), std::uint16_t(size[1].toUInt())));
    }
  }
  QCOMPARE(answered, answers);
  QCOMPARE(whatReached(log), reached);
}

void TestSwitchAhead::windowUsesTheSwitchDoneAhead() {
  // The window asks for the mode it is started with, so that nothing is switched twice.
  std::vector<Call> log;
  exercise::ManualScheduler clock;
  ScriptedRandom random;
  {
    SwitchAhead ahead([&log] { return std::make_unique<LoggingScreenMode>(log); },
                      TmainForm::labMode());
    TmainForm window(ahead, clock, random);
    QCOMPARE(ScrWidth, 1920);
    QCOMPARE(ScrHeight, 1080);
    const double ratio = window.devicePixelRatio();
    const QString lab = ratio == 2     ? QStringLiteral("switch 3200x1800")
                        : ratio == 1.5 ? QStringLiteral("switch 2400x1350")
                                       : QStringLiteral("switch 1600x900");
    QCOMPARE(whatReached(log), QStringList({"size", lab}));
  }
  QCOMPARE(whatReached(log).last(), QStringLiteral("switch 1920x1080"));
}

QTEST_MAIN(TestSwitchAhead)
#include "tst_switch_ahead.moc"
