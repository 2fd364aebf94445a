// SPDX-License-Identifier: GPL-3.0-or-later
#include "mode_guardian.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "x11_token.h"
#include "xrandr_screen_mode.h"

namespace {

using Clock = std::chrono::steady_clock;

// The program to the helper.
constexpr char kHold = 'H';
constexpr char kRelease = 'R';
constexpr char kShown = 'A';
// The helper to the program: first its verdict, then requests to show the window.
constexpr char kOwner = 'O';
constexpr char kShownElsewhere = 'V';
constexpr char kSilent = 'Q';
constexpr char kNoToken = 'N';
constexpr char kShow = 'S';

// What the helper is called in the process list, however it was started.
constexpr char kHelperName[] = "humidity-guard";

// How long a start waits for the copy that holds the token: a measurement pauses that copy's
// event loop for half a second at a time.
constexpr int kPatienceMs = 5000;
// The program waits a little longer than that for the helper's verdict.
constexpr int kVerdictPatienceMs = 10000;
// Starts waiting to be told the window is shown; the oldest gives way to a newer one.
constexpr std::size_t kMaxAskers = 16;
// RandR counts a CRTC's outputs in 16 bits.
constexpr std::uint32_t kMaxOutputs = 65535;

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

bool tell(int socket, char byte) {
  ssize_t sent;
  do sent = ::send(socket, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
  while (sent < 0 && errno == EINTR);
  return sent == 1;
}

void sendMessage(int socket, const void* bytes, std::size_t size) {
  ssize_t sent;
  do sent = ::send(socket, bytes, size, MSG_NOSIGNAL);
  while (sent < 0 && errno == EINTR);
}

// The fixed fields of a configuration, in the order they travel; one list for both ends.
template <typename Saved, typename Visit>
bool eachField(Saved& saved, Visit visit) {
  return visit(saved.crtc) && visit(saved.mode) && visit(saved.x) && visit(saved.y) &&
         visit(saved.rotation) && visit(saved.screenWidth) && visit(saved.screenHeight) &&
         visit(saved.screenWidthMm) && visit(saved.screenHeightMm) && visit(saved.footprint);
}

std::string encode(const SavedScreenConfiguration& saved) {
  std::string bytes(1, kHold);
  auto put = [&bytes](const auto& value) {
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    return true;
  };
  eachField(saved, put);
  put(std::uint32_t(saved.outputs.size()));
  for (const unsigned long output : saved.outputs) put(output);
  return bytes;
}

bool decode(int socket, SavedScreenConfiguration& saved) {
  auto take = [socket](auto& value) { return readAll(socket, &value, sizeof value); };
  std::uint32_t count = 0;
  if (!eachField(saved, take) || !take(count) || count > kMaxOutputs) return false;
  saved.outputs.resize(count);
  return readAll(socket, saved.outputs.data(), count * sizeof(unsigned long));
}

std::uint64_t randomKey() {
  std::uint64_t key = 0;
  if (::getrandom(&key, sizeof key, GRND_NONBLOCK) != ssize_t(sizeof key))
    key = (std::uint64_t(::getpid()) << 32) ^ std::uint64_t(std::time(nullptr)) ^
          std::uint64_t(Clock::now().time_since_epoch().count());
  return key;
}

// Everything the helper inherited that could keep something busy or bring it a signal meant for
// the program goes first. Returns the socket, moved to descriptor 3.
int detach(int socket) {
  prctl(PR_SET_NAME, kHelperName);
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
  return 3;
}

// Holds the token until the program goes: passes other starts' requests to show the window on to
// the program and tells them once it has. Returns the configuration to put back, if any.
std::optional<SavedScreenConfiguration> serve(Display* display, const x11token::Names& names,
                                              x11token::Window mine, int socket) {
  std::optional<SavedScreenConfiguration> saved;
  struct Asker {
    x11token::Window window;
    Clock::time_point until;
  };
  std::vector<Asker> askers;
  bool asked = false;
  for (;;) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      const auto from = x11token::showRequest(event, names, mine);
      if (!from) continue;
      std::erase_if(askers, [&](const Asker& asker) { return asker.window == *from; });
      if (askers.size() == kMaxAskers) askers.erase(askers.begin());
      askers.push_back({*from, Clock::now() + std::chrono::milliseconds(kPatienceMs)});
      if (!asked) asked = tell(socket, kShow);
    }
    const auto now = Clock::now();
    std::erase_if(askers, [now](const Asker& asker) { return asker.until <= now; });
    if (askers.empty()) asked = false;
    int timeoutMs = -1;
    if (!askers.empty())
      timeoutMs =
          int(std::chrono::ceil<std::chrono::milliseconds>(askers.front().until - now).count());
    pollfd watched[2] = {{socket, POLLIN, 0}, {ConnectionNumber(display), POLLIN, 0}};
    if (::poll(watched, 2, timeoutMs) <= 0 || !watched[0].revents) continue;
    char kind = 0;
    if (!readAll(socket, &kind, 1)) return saved;
    if (kind == kRelease) ::_exit(0);
    if (kind == kShown) {
      for (const Asker& asker : askers) x11token::answerShown(display, names, mine, asker.window);
      askers.clear();
      asked = false;
    } else if (SavedScreenConfiguration held; kind == kHold && decode(socket, held)) {
      saved = std::move(held);
    } else {
      return saved;
    }
  }
}

[[noreturn]] void guard(int inherited, std::uint64_t key, bool onX) {
  const int socket = detach(inherited);
  // Should the server go, Xlib's default would exit() through handlers that are not ours; and
  // a window that another start names and then destroys is no reason to end.
  XSetIOErrorHandler([](Display*) -> int { ::_exit(0); });
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  Display* display = onX ? XOpenDisplay(nullptr) : nullptr;
  // Only now: $XAUTHORITY may name a file relative to where the program started.
  [[maybe_unused]] const int ignored = ::chdir("/");
  if (!display) {
    tell(socket, kNoToken);
    ::_exit(0);
  }
  const x11token::Names names = x11token::namesFor(display);
  const x11token::Window mine = x11token::makeWindow(display);
  const x11token::Claim claim = x11token::claim(display, names, mine, key, kPatienceMs);
  constexpr char kVerdicts[] = {kOwner, kShownElsewhere, kSilent, kNoToken};
  tell(socket, kVerdicts[int(claim)]);
  if (claim != x11token::Claim::Taken) ::_exit(0);
  if (const auto saved = serve(display, names, mine, socket))
    restoreScreenConfiguration(display, *saved);
  // No exit handlers: in a forked helper they are the program's. The token goes with the
  // connection, after the restore it made.
  ::_exit(0);
}

// The process between the program and the helper: in a session of its own, it forks the helper
// and ends, so that the helper is nobody's child and the program reaps this process at once.
[[noreturn]] void forkTheHelper(int socket, std::uint64_t key, bool onX) {
  ::setsid();
  if (::fork() == 0) guard(socket, key, onX);
  ::_exit(0);
}

// The helper program, its end of the socket on descriptor 3, in the place of the process
// between; -1 where it could not be started.
pid_t spawnHelper(const std::string& path, int helperEnd) {
  if (path.empty()) return -1;
  posix_spawn_file_actions_t actions;
  if (::posix_spawn_file_actions_init(&actions) != 0) return -1;
  pid_t spawned = -1;
  char name[sizeof kHelperName];
  std::memcpy(name, kHelperName, sizeof name);
  char* const arguments[] = {name, nullptr};
  if (::posix_spawn_file_actions_adddup2(&actions, helperEnd, 3) != 0 ||
      ::posix_spawn(&spawned, path.c_str(), &actions, nullptr, arguments, environ) != 0)
    spawned = -1;
  ::posix_spawn_file_actions_destroy(&actions);
  return spawned;
}

// A copy of this process in the helper program's place: it forks the helper and ends.
pid_t forkHelper(int programEnd, int helperEnd, std::uint64_t key, bool onX) {
  const pid_t middle = ::fork();
  if (middle == 0) {
    ::close(programEnd);
    forkTheHelper(helperEnd, key, onX);
  }
  return middle;
}

}  // namespace

ModeGuardian ModeGuardian::start(const std::string& helper) {
  const char* display = std::getenv("DISPLAY");
  // Where the program will switch an X screen; elsewhere the helper finds no token.
  const bool onX =
      display && *display &&
      sessionUsesXRandr("xcb", std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE"));
  const std::uint64_t key = randomKey();
  int sockets[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return {};
  // The helper is twice removed, so that it is nobody's child here: the program never waits for
  // it, and it leaves no zombie behind. The process between them is reaped once the helper has
  // answered, by when it has long ended: waiting for it here would hold the start-up back.
  pid_t middle = spawnHelper(helper, sockets[1]);
  if (middle > 0) {
    // The key travels on the socket, where no other process can read it.
    char message[sizeof key + 1];
    std::memcpy(message, &key, sizeof key);
    message[sizeof key] = onX ? 1 : 0;
    sendMessage(sockets[0], message, sizeof message);
  } else {
    middle = forkHelper(sockets[0], sockets[1], key, onX);
  }
  ::close(sockets[1]);
  if (middle < 0) {
    ::close(sockets[0]);
    return {};
  }
  // A full socket or a helper gone must never stop the program.
  ::fcntl(sockets[0], F_SETFL, ::fcntl(sockets[0], F_GETFL) | O_NONBLOCK);
  return ModeGuardian(sockets[0], key, int(middle));
}

void ModeGuardian::serveAsHelper(int socket) {
  std::uint64_t key = 0;
  char onX = 0;
  if (!readAll(socket, &key, sizeof key) || !readAll(socket, &onX, 1)) ::_exit(0);
  forkTheHelper(socket, key, onX == 1);
}

ModeGuardian::~ModeGuardian() {
  close();
  reapMiddle();
}

ModeGuardian::ModeGuardian(ModeGuardian&& other) noexcept
    : socket_(std::exchange(other.socket_, -1)),
      key_(other.key_),
      middle_(std::exchange(other.middle_, -1)),
      decided_(other.decided_),
      verdict_(other.verdict_) {}

ModeGuardian& ModeGuardian::operator=(ModeGuardian&& other) noexcept {
  if (this != &other) {
    close();
    reapMiddle();
    socket_ = std::exchange(other.socket_, -1);
    key_ = other.key_;
    middle_ = std::exchange(other.middle_, -1);
    decided_ = other.decided_;
    verdict_ = other.verdict_;
  }
  return *this;
}

ModeGuardian::Verdict ModeGuardian::verdict() {
  if (decided_) return verdict_;
  decided_ = true;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kVerdictPatienceMs);
  char byte = 0;
  while (socket_ != -1) {
    const ssize_t got = ::read(socket_, &byte, 1);
    if (got == 1 || got == 0 || (errno != EAGAIN && errno != EINTR)) break;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    pollfd socket{socket_, POLLIN, 0};
    ::poll(&socket, 1, int(left.count()));
  }
  reapMiddle();
  verdict_ = byte == kOwner            ? Verdict::Owner
             : byte == kShownElsewhere ? Verdict::Shown
             : byte == kSilent         ? Verdict::Silent
                                       : Verdict::NoToken;
  return verdict_;
}

ModeGuardian::Request ModeGuardian::takeRequest() {
  verdict();
  if (socket_ == -1) return Request::HelperGone;
  char bytes[64];
  const ssize_t got = ::recv(socket_, bytes, sizeof bytes, MSG_DONTWAIT);
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return Request::Nothing;
  if (got <= 0) return Request::HelperGone;
  return std::find(bytes, bytes + got, kShow) != bytes + got ? Request::Show : Request::Nothing;
}

void ModeGuardian::acknowledgeShown() { send(&kShown, 1); }

void ModeGuardian::hold(const SavedScreenConfiguration& saved) {
  const std::string message = encode(saved);
  send(message.data(), message.size());
}

void ModeGuardian::release() {
  send(&kRelease, 1);
  if (socket_ != -1) ::shutdown(socket_, SHUT_WR);
}

void ModeGuardian::send(const void* bytes, unsigned long size) {
  if (socket_ != -1) sendMessage(socket_, bytes, size);
}

void ModeGuardian::reapMiddle() {
  if (middle_ <= 0) return;
  while (::waitpid(middle_, nullptr, 0) < 0 && errno == EINTR) {
  }
  middle_ = -1;
}

void ModeGuardian::close() {
  if (socket_ == -1) return;
  ::close(socket_);
  socket_ = -1;
}
