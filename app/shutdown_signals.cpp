// SPDX-License-Identifier: GPL-3.0-or-later
#include "shutdown_signals.h"

#include <QSocketNotifier>
#include <QWidget>

#include <sys/socket.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>

namespace {

constexpr std::array kShutdownSignals{SIGTERM, SIGINT, SIGHUP};

// The handler writes to the first socket; the event loop reads the second.
int wakeSockets[2] = {-1, -1};
struct sigaction previousActions[kShutdownSignals.size()];

void onShutdownSignal(int) {
  const int savedErrno = errno;
  const char byte = 1;
  // The socket does not block: when it is full, a close is already on its way.
  [[maybe_unused]] const ssize_t written = ::write(wakeSockets[0], &byte, 1);
  errno = savedErrno;
}

}  // namespace

ShutdownSignals::ShutdownSignals(QWidget* window) : window_(window) {
  Q_ASSERT(wakeSockets[0] == -1);
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, wakeSockets) != 0) {
    wakeSockets[0] = wakeSockets[1] = -1;
    return;
  }
  notifier_ = new QSocketNotifier(wakeSockets[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &ShutdownSignals::closeWindow);

  struct sigaction action {};
  action.sa_handler = onShutdownSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kShutdownSignals.size(); ++i)
    sigaction(kShutdownSignals[i], &action, &previousActions[i]);
}

ShutdownSignals::~ShutdownSignals() {
  if (wakeSockets[0] == -1) return;
  for (std::size_t i = 0; i < kShutdownSignals.size(); ++i)
    sigaction(kShutdownSignals[i], &previousActions[i], nullptr);
  delete notifier_;
  ::close(wakeSockets[0]);
  ::close(wakeSockets[1]);
  wakeSockets[0] = wakeSockets[1] = -1;
}

void ShutdownSignals::setWindow(QWidget* window) {
  window_ = window;
  if (closeWanted_ && window_)
    QMetaObject::invokeMethod(window_, &QWidget::close, Qt::QueuedConnection);
}

void ShutdownSignals::closeWindow() {
  char drained[64];
  while (::read(wakeSockets[1], drained, sizeof drained) > 0) {
  }
  if (window_)
    window_->close();
  else
    closeWanted_ = true;
}
