// SPDX-License-Identifier: GPL-3.0-or-later
#include "single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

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

// False when the path does not fit a socket address; a longer one would be cut short.
bool toAddress(const QByteArray& file, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (file.isEmpty() || file.size() >= qsizetype(sizeof address.sun_path)) return false;
  std::memcpy(address.sun_path, file.constData(), size_t(file.size()));
  return true;
}

int remainingMs(const QDeadlineTimer& deadline) {
  return int(std::clamp<qint64>(deadline.remainingTime(), 0, kPatienceMs));
}

// Waits for `events` on `fd` until the deadline; false when it passes first.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline) {
  for (;;) {
    pollfd watched{fd, events, 0};
    const int ready = ::poll(&watched, 1, remainingMs(deadline));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

// A socket connected to the running program, or -1 while nobody listens or the queue is full.
int connectTo(const QByteArray& socketFile, const QDeadlineTimer& deadline) {
  sockaddr_un address;
  if (!toAddress(socketFile, address)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd == -1) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
  if (errno == EINPROGRESS || errno == EINTR) {
    int error = 0;
    socklen_t size = sizeof error;
    const QDeadlineTimer connecting(std::min(remainingMs(deadline), 1000));
    if (waitFor(fd, POLLOUT, connecting) &&
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0)
      return fd;
  }
  ::close(fd);
  return -1;
}

// Asks the running program to show its window; true once it says it has.
bool askToShow(const QByteArray& socketFile, const QDeadlineTimer& deadline) {
  const int fd = connectTo(socketFile, deadline);
  if (fd == -1) return false;
  QByteArray reply;
  if (::send(fd, kShow.constData(), size_t(kShow.size()), MSG_NOSIGNAL) == kShow.size()) {
    // Read no further than the answer can go: a longer reply is no answer.
    while (!reply.endsWith('\n') && reply.size() < kShown.size() && waitFor(fd, POLLIN, deadline)) {
      char chunk[8];
      const ssize_t got =
          ::read(fd, chunk, std::min(sizeof chunk, size_t(kShown.size() - reply.size())));
      if (got > 0) {
        reply.append(chunk, got);
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        break;
      }
    }
  }
  ::close(fd);
  return reply == kShown;
}

// Listens on `socketFile`, replacing whatever lies there; -1 on failure. The socket is bound in
// a private folder beside it and made the user's alone before it is moved into place, so no one
// else can connect in between.
int listenOn(const QByteArray& socketFile) {
  sockaddr_un address;
  if (!toAddress(socketFile, address)) return -1;
  QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(socketFile)).absolutePath()) +
                      "/.humidity-lab-XXXXXX";
  if (!::mkdtemp(folder.data())) return -1;
  const QByteArray bound = folder + "/s";
  int fd = -1;
  sockaddr_un boundAddress;
  if (toAddress(bound, boundAddress)) {
    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd != -1 &&
        (::bind(fd, reinterpret_cast<const sockaddr*>(&boundAddress), sizeof boundAddress) != 0 ||
         ::chmod(bound.constData(), S_IRWXU) != 0 || ::listen(fd, 50) != 0 ||
         ::rename(bound.constData(), socketFile.constData()) != 0)) {
      ::close(fd);
      fd = -1;
    }
  }
  ::unlink(bound.constData());
  ::rmdir(folder.constData());
  return fd;
}

}  // namespace

// One connection from a later start: reads its request, answers once and closes.
class SingleInstance::Caller final : public QObject {
 public:
  Caller(int fd, SingleInstance* instance)
      : QObject(instance), fd_(fd), notifier_(fd, QSocketNotifier::Read, this) {
    connect(&notifier_, &QSocketNotifier::activated, this, [this, instance] {
      if (!readRequest()) return;
      if (request_.startsWith(kShow) && instance->showWindow())
        ::send(fd_, kShown.constData(), size_t(kShown.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
      finish();
    });
  }
  ~Caller() override { closeSocket(); }

 private:
  // True once the request is complete, or the caller has gone.
  bool readRequest() {
    while (request_.size() < kShow.size() && !request_.contains('\n')) {
      char chunk[8];
      const ssize_t got =
          ::read(fd_, chunk, std::min(sizeof chunk, size_t(kShow.size() - request_.size())));
      if (got > 0) {
        request_.append(chunk, got);
      } else if (got == -1 && errno == EINTR) {
        continue;
      } else {
        if (got == -1 && errno == EAGAIN) return false;  // the rest is still on its way
        request_.clear();
        return true;
      }
    }
    return true;
  }

  void closeSocket() {
    if (fd_ == -1) return;
    // Off before the descriptor goes, so the event loop never watches a closed one.
    notifier_.setEnabled(false);
    ::close(fd_);
    fd_ = -1;
  }

  // Not deleted at once: its notifier is still delivering the event that got here.
  void finish() {
    closeSocket();
    deleteLater();
  }

  int fd_;
  QSocketNotifier notifier_;
  QByteArray request_;
};

QString SingleInstance::sessionPath() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  return QDir(folder).filePath(
      QStringLiteral("humidity-lab-%1-%2").arg(getuid()).arg(displayKey()));
}

SingleInstance::SingleInstance(const QString& path) {
  const QString lockPath = path + QStringLiteral(".lock");
  const QByteArray socketFile = QFile::encodeName(path + QStringLiteral(".socket"));
  const QDeadlineTimer deadline(kPatienceMs);
  for (;;) {
    if (tryLock(lockPath)) {
      first_ = true;
      if (lock_ == -1) return;  // no lock to be had: run alone, unguarded
      // The lock holder alone may replace a socket left by a program that was killed.
      ::unlink(socketFile.constData());
      server_ = listenOn(socketFile);
      if (server_ == -1) return;
      socketFile_ = socketFile;
      serverNotifier_ = new QSocketNotifier(server_, QSocketNotifier::Read, this);
      connect(serverNotifier_, &QSocketNotifier::activated, this, &SingleInstance::acceptCallers);
      return;
    }
    if (askToShow(socketFile, deadline)) {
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
  stopListening();  // before the lock goes
  if (lock_ != -1) ::close(lock_);
}

void SingleInstance::stopListening() {
  if (server_ == -1) return;
  delete serverNotifier_;
  serverNotifier_ = nullptr;
  ::close(server_);
  server_ = -1;
  ::unlink(socketFile_.constData());
  qDeleteAll(findChildren<Caller*>(Qt::FindDirectChildrenOnly));
}

bool SingleInstance::tryLock(const QString& lockPath) {
  if (lock_ == -1) {
    lock_ = ::open(QFile::encodeName(lockPath).constData(),
                   O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock_ == -1) return true;
  }
  return ::flock(lock_, LOCK_EX | LOCK_NB) == 0;
}

void SingleInstance::acceptCallers() {
  for (;;) {
    const int fd = ::accept4(server_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd != -1) {
      new Caller(fd, this);
    } else if (errno != EINTR && errno != ECONNABORTED) {
      return;  // none left, or none to be had now
    }
  }
}

bool SingleInstance::showWindow() {
  if (!window_) return false;
  window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
  window_->show();
  window_->raise();
  window_->activateWindow();
  return true;
}
