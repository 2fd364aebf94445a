// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>

class QSocketNotifier;
class QWidget;

// Turns SIGTERM, SIGINT and SIGHUP into an ordinary close of the window, so that the event loop
// ends and the window's destructor still puts the screen mode back. The signal handler only
// writes a byte to a socket; the close happens later on the event loop.
//
// One instance at a time. The previous handlers come back when it is destroyed, so it should
// outlive the window: a signal arriving between the two destructions would otherwise end the
// process before the mode is restored.
class ShutdownSignals final : public QObject {
  Q_OBJECT

 public:
  explicit ShutdownSignals(QWidget* window);
  ~ShutdownSignals() override;
  ShutdownSignals(const ShutdownSignals&) = delete;
  ShutdownSignals& operator=(const ShutdownSignals&) = delete;

 private:
  void closeWindow();

  QPointer<QWidget> window_;
  QSocketNotifier* notifier_ = nullptr;
};
