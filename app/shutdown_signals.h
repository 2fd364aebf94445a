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
// One instance at a time. Make it before the window, whose creation switches the screen mode, and
// let it outlive the window: a signal arriving between the switch and the window's destruction
// would otherwise end the process before the mode is restored. A signal that comes before the
// window is set closes the window as soon as it is.
class ShutdownSignals final : public QObject {
  Q_OBJECT

 public:
  explicit ShutdownSignals(QWidget* window = nullptr);
  ~ShutdownSignals() override;
  ShutdownSignals(const ShutdownSignals&) = delete;
  ShutdownSignals& operator=(const ShutdownSignals&) = delete;

  void setWindow(QWidget* window);

 private:
  void closeWindow();

  QPointer<QWidget> window_;
  bool closeWanted_ = false;
  QSocketNotifier* notifier_ = nullptr;
};
