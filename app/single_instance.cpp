// SPDX-License-Identifier: GPL-3.0-or-later
#include "single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>

namespace {

const QByteArray kShow = QByteArrayLiteral("show\n");
const QByteArray kShown = QByteArrayLiteral("shown\n");

// How long a later start keeps trying while the running program is busy or just ending: a
// measurement pauses its event loop for half a second at a time.
constexpr int kPatienceMs = 5000;

// A display named the same way every time: ":0", not ":0.0".
QString displayKey() {
  const QString platform = QGuiApplication::platformName();
  QString display;
  if (platform == QLatin1String("xcb")) {
    display = qEnvironmentVariable("DISPLAY");
    const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
    const qsizetype dot = display.indexOf(QLatin1Char('.'), colon);
    if (colon >= 0 && dot > colon) display.truncate(dot);
  } else if (platform.startsWith(QLatin1String("wayland"))) {
    display = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
  }
  QString key = platform + QLatin1Char('-') + display;
  key.replace(QLatin1Char('/'), QLatin1Char('_'));
  return key;
}

// Asks the running program to show its window; true once it says it has.
bool askToShow(const QString& socketPath, const QDeadlineTimer& deadline) {
  QLocalSocket socket;
  socket.connectToServer(socketPath);
  if (!socket.waitForConnected(int(std::min<qint64>(deadline.remainingTime(), 1000)))) return false;
  socket.write(kShow);
  if (!socket.waitForBytesWritten(int(deadline.remainingTime()))) return false;
  QByteArray reply;
  while (!reply.endsWith('\n') && socket.waitForReadyRead(int(deadline.remainingTime())))
    reply += socket.readAll();
  return reply == kShown;
}

}  // namespace

QString SingleInstance::sessionPath() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  return QDir(folder).filePath(
      QStringLiteral("humidity-lab-%1-%2").arg(getuid()).arg(displayKey()));
}

SingleInstance::SingleInstance(const QString& path) {
  const QString lockPath = path + QStringLiteral(".lock");
  const QString socketPath = path + QStringLiteral(".socket");
  const QDeadlineTimer deadline(kPatienceMs);
  for (;;) {
    if (tryLock(lockPath)) {
      first_ = true;
      if (lock_ == -1) return;  // no lock to be had: run alone, unguarded
      // The lock holder alone may replace a socket left by a program that was killed.
      QLocalServer::removeServer(socketPath);
      server_ = new QLocalServer(this);
      server_->setSocketOptions(QLocalServer::UserAccessOption);
      connect(server_, &QLocalServer::newConnection, this, &SingleInstance::answer);
      server_->listen(socketPath);
      return;
    }
    if (askToShow(socketPath, deadline)) {
      handedOver_ = true;
      return;
    }
    // The running program is ending or not listening yet.
    if (deadline.hasExpired()) {
      std::fprintf(stderr, "%s: already running on this display, but it does not answer\n",
                   qPrintable(QCoreApplication::applicationName()));
      return;
    }
    QThread::msleep(50);
  }
}

SingleInstance::~SingleInstance() {
  delete server_;  // stops listening before the lock goes
  if (lock_ != -1) ::close(lock_);
}

bool SingleInstance::tryLock(const QString& lockPath) {
  if (lock_ == -1) {
    lock_ = ::open(QFile::encodeName(lockPath).constData(),
                   O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock_ == -1) return true;
  }
  return ::flock(lock_, LOCK_EX | LOCK_NB) == 0;
}

void SingleInstance::answer() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
      if (!socket->canReadLine()) return;
      if (socket->readLine() != kShow || !window_) return socket->disconnectFromServer();
      window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
      window_->show();
      window_->raise();
      window_->activateWindow();
      socket->write(kShown);
      socket->disconnectFromServer();
    });
  }
}
