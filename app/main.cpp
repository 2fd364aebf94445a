// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QStyleFactory>
#include <memory>

#include "Unit1.h"
#include "application.h"
#include "command_line.h"
#include "frame_hints.h"
#include "qt_scheduler.h"
#include "qt_translation.h"
#include "random_source.h"
#include "session_screen_mode.h"
#include "shutdown_signals.h"

int main(int argc, char* argv[]) {
  // Before Qt: --help, --version and a missing display end here, with no window and no mode switch.
  if (const auto status = startup::handleCommandLine(argc, argv)) return *status;
  if (const auto status = startup::checkDisplay()) return *status;
  HumidityLabApplication application(argc, argv);
  // One look on every desktop, the one the pictures and layout were made against.
  application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  installQtRussian(application);

  const std::unique_ptr<ScreenMode> screenMode = makeScreenModeForSession();
  QtScheduler scheduler;
  exercise::ClockSeededRandom random;

  auto window = std::make_unique<TmainForm>(*screenMode, scheduler, random);
  ShutdownSignals closeOnSignals(window.get());
  askForCloseBoxOnly(*window);
  window->show();
  const int status = application.exec();
  // The window restores the screen mode as it goes; until then a signal still only closes it.
  window.reset();
  return status;
}
