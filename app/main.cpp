// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAccessible>
#include <QApplication>
#include <memory>

#include "Unit1.h"
#include "application.h"
#include "command_line.h"
#include "description_fonts.h"
#include "font_configuration_ahead.h"
#include "frame_hints.h"
#include "guardian_helper.h"
#include "mode_guardian.h"
#include "qt_scheduler.h"
#include "qt_translation.h"
#include "random_source.h"
#include "session_screen_mode.h"
#include "shutdown_signals.h"
#include "single_instance.h"
#include "standard_streams.h"
#include "switch_ahead.h"

int main(int argc, char* argv[]) {
  startup::openClosedStandardStreams();
  // Before Qt: --help and --version end here. A missing display ends as the application
  // object is made, with no window and no mode switch.
  if (const auto status = startup::handleCommandLine(argc, argv)) return *status;
  // Before Qt too, while this is the process's only thread: where its own program is missing,
  // the helper is a copy of this process.
  ModeGuardian guardian = ModeGuardian::start(guardianHelperPath());
  FontConfigurationAhead fontConfiguration;
  // One look on every desktop, the one the pictures and layout were made against.
  QApplication::setDesktopSettingsAware(false);
  HumidityLabApplication application(argc, argv);
  description::applyApplicationLooks(application);
  installQtRussian(application);

  SingleInstance instance(guardian);
  if (!instance.isFirst()) return instance.exitStatus();
  // Caught before the window switches the screen mode.
  ShutdownSignals closeOnSignals;

  // Read in full before Qt asks for it, so that it is not read twice.
  fontConfiguration.wait();
  // Qt's accessibility bridge connects to the session bus as the first control is made, and
  // where there is none it forks to start one. Done here, while no thread of ours runs: a child
  // forked while another thread holds an allocator's lock can hang on it (the sanitizers' does).
  QAccessible::isActive();
  // The switch goes on while the window is built.
  SwitchAhead screenMode([&guardian] { return makeScreenModeForSession(guardian); },
                         TmainForm::labMode());
  QtScheduler scheduler;
  exercise::ClockSeededRandom random;

  auto window = std::make_unique<TmainForm>(screenMode, scheduler, random);
  closeOnSignals.setWindow(window.get());
  instance.setWindow(window.get());
  const bool managed = windowManagerRuns();
  // Fitted to the frame it will get, so that it need not move once framed.
  if (const std::optional<QMargins> frame = frameToCome(managed)) window->useFrame(*frame);
  askForCloseBoxOnly(*window);
  application.giveIconOnceShown(*window);
  window->show();
  // With no window manager (a kiosk started straight from xinit) nothing gives the window the
  // keyboard, and a screen reader would see nothing focused: it takes the keyboard itself.
  if (!managed) window->activateWindow();
  const int status = application.exec();
  // The window restores the screen mode as it goes; until then a signal still only closes it.
  window.reset();
  return status;
}
