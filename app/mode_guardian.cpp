// SPDX-License-Identifier: GPL-3.0-or-later
#include "mode_guardian.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

#include "xrandr_screen_mode.h"

namespace {

constexpr char kHold = 'H';
constexpr char kRelease = 'R';

bool readAll(int fd, void* into, std::size_t size) {
  auto* bytes = static_cast<char*>(into);
  while (size > 0) {
    const ssize_t got = ::read(fd, bytes, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    size -= std::size_t(got);
  }
  return true;
}

// Everything the helper inherited that could keep something busy or bring it a signal meant for
// the program goes first. Returns the socket, moved to descriptor 3.
int detach(int socket) {
  prctl(PR_SET_NAME, "humidity-guard");
  // Handlers copied from the program would run the program's code here.
  for (int signal = 1; signal < NSIG; ++signal)
    if (signal != SIGKILL && signal != SIGSTOP) std::signal(signal, SIG_DFL);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2})
    std::signal(signal, SIG_IGN);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // The standard streams may be a terminal or a pipe someone reads to its end.
  const int kept = socket > 2 ? socket : ::fcntl(socket, F_DUPFD, 3);
  const int null = ::open("/dev/null", O_RDWR);
  for (int fd = 0; fd <= 2; ++fd) {
    if (null == -1)
      ::close(fd);
    else if (fd != null)
      ::dup2(null, fd);
  }
  if (kept != 3) ::dup2(kept, 3);
  ::close_range(4, ~0U, 0);
  [[maybe_unused]] const int ignored = ::chdir("/");
  return 3;
}

[[noreturn]] void guard(int inherited) {
  const int socket = detach(inherited);
  SavedScreenConfiguration saved;
  bool holding = false;
  for (char kind = 0; readAll(socket, &kind, 1);) {
    if (kind == kRelease) ::_exit(0);
    if (kind != kHold || !readAll(socket, &saved, sizeof saved)) break;
    holding = true;
  }
  // The program is gone without releasing us. Should the server go too, Xlib's default would
  // exit() through handlers that are not ours.
  XSetIOErrorHandler([](Display*) -> int { ::_exit(0); });
  if (holding) restoreScreenConfiguration(saved);
  // No exit handlers: they belong to the program this process was copied from.
  ::_exit(0);
}

}  // namespace

ModeGuardian ModeGuardian::start() {
  int sockets[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return {};
  // Forked twice so that the helper is nobody's child here: the program never waits for it, and
  // it leaves no zombie behind.
  const pid_t middle = ::fork();
  if (middle == 0) {
    ::close(sockets[0]);
    ::setsid();
    if (::fork() == 0) guard(sockets[1]);
    ::_exit(0);
  }
  ::close(sockets[1]);
  if (middle < 0) {
    ::close(sockets[0]);
    return {};
  }
  while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
  }
  // A full socket or a helper gone must never stop the program.
  ::fcntl(sockets[0], F_SETFL, ::fcntl(sockets[0], F_GETFL) | O_NONBLOCK);
  return ModeGuardian(sockets[0]);
}

ModeGuardian::~ModeGuardian() { close(); }

ModeGuardian::ModeGuardian(ModeGuardian&& other) noexcept
    : socket_(std::exchange(other.socket_, -1)) {}

ModeGuardian& ModeGuardian::operator=(ModeGuardian&& other) noexcept {
  if (this != &other) {
    close();
    socket_ = std::exchange(other.socket_, -1);
  }
  return *this;
}

void ModeGuardian::hold(const SavedScreenConfiguration& saved) {
  char message[1 + sizeof saved];
  message[0] = kHold;
  std::memcpy(message + 1, &saved, sizeof saved);
  send(message, sizeof message);
}

void ModeGuardian::release() {
  send(&kRelease, 1);
  close();
}

void ModeGuardian::send(const void* bytes, unsigned long size) {
  if (socket_ == -1) return;
  ssize_t sent;
  do sent = ::send(socket_, bytes, size, MSG_NOSIGNAL);
  while (sent < 0 && errno == EINTR);
}

void ModeGuardian::close() {
  if (socket_ == -1) return;
  ::close(socket_);
  socket_ = -1;
}
