// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QSocketNotifier;

// One running program per user and display. The first start holds a lock and listens on a local
// socket; a later start asks it to show and raise its window, and ends without touching the
// screen mode. The kernel drops the lock with the process, however it ends, so a killed program
// never keeps the next one out.
//
// The socket is a plain Unix stream socket served on the event loop, so the program needs no
// network library for it.
class SingleInstance final : public QObject {
  Q_OBJECT

 public:
  // `path` names the lock (path + ".lock") and the socket (path + ".socket"); by default they lie
  // in the user's runtime folder, named for the display.
  explicit SingleInstance(const QString& path = sessionPath());
  ~SingleInstance() override;
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True for the first start, which goes on to run; also when no lock could be made at all.
  bool isFirst() const { return first_; }
  // For a later start: 0 once the running program has shown its window, 1 if it never answered.
  int exitStatus() const { return handedOver_ ? 0 : 1; }
  // The window a later start brings to the front.
  void setWindow(QWidget* window) { window_ = window; }

  static QString sessionPath();

 private:
  bool tryLock(const QString& lockPath);
  void acceptCallers();
  void stopListening();
  bool showWindow();
  class Caller;

  bool first_ = false;
  bool handedOver_ = false;
  int lock_ = -1;
  int server_ = -1;
  QByteArray socketFile_;
  QSocketNotifier* serverNotifier_ = nullptr;
  QPointer<QWidget> window_;
};
