// SPDX-License-Identifier: GPL-3.0-or-later
// Termination signals close the window the ordinary way instead of killing the process.
#include <QWidget>
#include <QtTest>

#include <csignal>
#include <memory>

#include "shutdown_signals.h"

namespace {

class CountingWindow final : public QWidget {
 public:
  int closeEvents = 0;

 protected:
  void closeEvent(QCloseEvent* event) override {
    ++closeEvents;
    QWidget::closeEvent(event);
  }
};

void markSignal(int) {}

void addSignalRows() {
  QTest::addColumn<int>("signal");
  QTest::newRow("SIGTERM") << SIGTERM;
  QTest::newRow("SIGINT") << SIGINT;
  QTest::newRow("SIGHUP") << SIGHUP;
}

}  // namespace

class TestShutdownSignals : public QObject {
  Q_OBJECT

 private slots:
  void closesWindow_data() { addSignalRows(); }
  void closesWindow() {
    QFETCH(int, signal);
    CountingWindow window;
    window.show();
    ShutdownSignals shutdown(&window);
    ::raise(signal);
    QTRY_COMPARE(window.closeEvents, 1);
    QVERIFY(!window.isVisible());
  }

  void givesPreviousHandlerBack_data() { addSignalRows(); }
  void givesPreviousHandlerBack() {
    QFETCH(int, signal);
    struct sigaction mark {
    }, seen{};
    mark.sa_handler = markSignal;
    sigaction(signal, &mark, nullptr);
    {
      QWidget window;
      ShutdownSignals shutdown(&window);
      sigaction(signal, nullptr, &seen);
      QVERIFY(seen.sa_handler != markSignal);
      QVERIFY(seen.sa_flags & SA_RESTART);
    }
    sigaction(signal, nullptr, &seen);
    QVERIFY(seen.sa_handler == markSignal);
    std::signal(signal, SIG_DFL);
  }

  // Made before the window, it keeps a signal that comes before there is one.
  void signalBeforeTheWindowClosesItOnceSet() {
    ShutdownSignals shutdown;
    ::raise(SIGTERM);
    QTest::qWait(50);
    CountingWindow window;
    window.show();
    shutdown.setWindow(&window);
    QTRY_COMPARE(window.closeEvents, 1);
    QVERIFY(!window.isVisible());
  }

  // The object is meant to outlive the window, so a late signal must find nothing to close.
  void outlivesWindow() {
    auto window = std::make_unique<CountingWindow>();
    ShutdownSignals shutdown(window.get());
    window.reset();
    ::raise(SIGTERM);
    QTest::qWait(50);
  }
};

QTEST_MAIN(TestShutdownSignals)
#include "tst_shutdown_signals.moc"
