// SPDX-License-Identifier: GPL-3.0-or-later
#include "held_stderr.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iterator>

// Present where a sanitizer's runtime is linked in: its report, written while stderr is held,
// must not die with the program.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

// The hold's two descriptors, for a death that leaves no time for take(): one hold at a time.
std::atomic<int> heldForDeath{-1};
std::atomic<int> savedForDeath{-1};

// An abort (Qt's own, with QT_FATAL_WARNINGS, after the warning it was held with) or a crash.
constexpr int kDeadlySignals[] = {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV};
struct sigaction actionsBefore[std::size(kDeadlySignals)];

void writeAll(int descriptor, const char* bytes, std::size_t size) {
  for (std::size_t written = 0; written < size;) {
    const ssize_t count = ::write(descriptor, bytes + written, size - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    written += std::size_t(count);
  }
}

// Hands what the memory file holds, from its start, to use(bytes, size) a piece at a time; no
// allocation of its own, so that a signal handler may call it.
template <typename Use>
void readHeld(int held, Use use) {
  char buffer[4096];
  off_t offset = 0;
  for (;;) {
    const ssize_t count = ::pread(held, buffer, sizeof buffer, offset);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    use(buffer, std::size_t(count));
    offset += count;
  }
}

// Async-signal-safe: only descriptors, no allocation.
void giveBackOnDeath() {
  const int held = heldForDeath.exchange(-1);
  if (held < 0) return;
  ::dup2(savedForDeath.load(), STDERR_FILENO);
  readHeld(held, [](const char* bytes, std::size_t size) { writeAll(STDERR_FILENO, bytes, size); });
}

void onDeadlySignal(int, siginfo_t*, void*);

void putBackActionsBefore() {
  for (std::size_t i = 0; i < std::size(kDeadlySignals); ++i) {
    struct sigaction current {};
    // Left alone where somebody else took the signal over meanwhile.
    if (::sigaction(kDeadlySignals[i], nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) &&
        current.sa_sigaction == onDeadlySignal)
      ::sigaction(kDeadlySignals[i], &actionsBefore[i], nullptr);
  }
}

void onDeadlySignal(int signal, siginfo_t* info, void*) {
  const int savedErrno = errno;
  giveBackOnDeath();
  putBackActionsBefore();
  // A fault comes again as its instruction runs again, now to whoever had the signal before (a
  // sanitizer's report, or the default death); a sent signal has to be sent again.
  if (info->si_code <= 0) ::raise(signal);
  errno = savedErrno;
}

void giveBackOnDeadlySignals() {
  struct sigaction action {};
  action.sa_sigaction = onDeadlySignal;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kDeadlySignals); ++i)
    ::sigaction(kDeadlySignals[i], &action, &actionsBefore[i]);
}

// Each sanitizer's runtime that is a library of its own (GCC's are) has its own death, which
// only its own copy of the call reaches.
void giveBackOnEverySanitizersDeath() {
  if (!__sanitizer_set_death_callback) return;
  __sanitizer_set_death_callback(giveBackOnDeath);
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void*) {
        if (!info->dlpi_name || !*info->dlpi_name) return 0;
        void* const library = ::dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD);
        if (!library) return 0;
        using SetDeathCallback = void (*)(void (*)());
        const auto setDeathCallback =
            reinterpret_cast<SetDeathCallback>(::dlsym(library, "__sanitizer_set_death_callback"));
        if (setDeathCallback && setDeathCallback != __sanitizer_set_death_callback)
          setDeathCallback(giveBackOnDeath);
        ::dlclose(library);
        return 0;
      },
      nullptr);
}

// Above the standard descriptors, so that a closed stdin is not filled by one of ours.
int movedAboveStandard(int descriptor) {
  if (descriptor < 0 || descriptor > STDERR_FILENO) return descriptor;
  const int moved = ::fcntl(descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  ::close(descriptor);
  return moved;
}

}  // namespace

HeldStderr::HeldStderr() {
  saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (saved_ < 0) return;
  // A memory file rather than a pipe: nothing written is ever refused or blocks its writer.
  held_ = movedAboveStandard(::memfd_create("held-stderr", MFD_CLOEXEC));
  std::fflush(stderr);
  if (held_ < 0 || ::dup2(held_, STDERR_FILENO) < 0) {
    if (held_ >= 0) ::close(held_);
    ::close(saved_);
    held_ = saved_ = -1;
    return;
  }
  // Holds are made on the main thread only; the handlers may run on any.
  if (heldForDeath.load() >= 0) return;
  savedForDeath = saved_;
  heldForDeath = held_;
  giveBackOnDeadlySignals();
  static const bool onDeath = [] {
    giveBackOnEverySanitizersDeath();
    return true;
  }();
  (void)onDeath;
}

HeldStderr::~HeldStderr() { take(); }

std::string HeldStderr::take() {
  std::string text;
  if (saved_ < 0) return text;
  int mine = held_;
  // Not where a thread dying meanwhile is giving it back itself.
  if (heldForDeath.compare_exchange_strong(mine, -1)) putBackActionsBefore();
  std::fflush(stderr);
  // Put back first: anything written from here on goes to stderr itself, nothing in between.
  ::dup2(saved_, STDERR_FILENO);
  ::close(saved_);
  saved_ = -1;
  readHeld(held_, [&text](const char* bytes, std::size_t size) { text.append(bytes, size); });
  ::close(held_);
  held_ = -1;
  return text;
}
