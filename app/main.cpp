#include <QApplication>
#include <QStyleFactory>

#include "Unit1.h"
#include "qt_scheduler.h"
#include "random_source.h"
#include "screen_mode.h"
#include "shutdown_signals.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // One look on every desktop, the one the pictures and layout were made against.
  application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

  const std::unique_ptr<ScreenMode> screenMode = makeScreenModeForSession();
  QtScheduler scheduler;
  exercise::ClockSeededRandom random;

  TmainForm window(*screenMode, scheduler, random);
  ShutdownSignals closeOnSignals(&window);
  window.show();
  return application.exec();
}
