// SPDX-License-Identifier: GPL-3.0-or-later
#include "held_stderr.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

// Present where a sanitizer's runtime is linked in: its report, written while stderr is held,
// must not die with the program.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

HeldStderr* holding = nullptr;

void giveBackOnDeath() {
  if (!holding) return;
  const std::string text = holding->take();
  for (std::size_t written = 0; written < text.size();) {
    const ssize_t count = ::write(STDERR_FILENO, text.data() + written, text.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    written += std::size_t(count);
  }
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
  holding = this;
  static const bool onDeath = [] {
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(giveBackOnDeath);
    return true;
  }();
  (void)onDeath;
}

HeldStderr::~HeldStderr() { take(); }

std::string HeldStderr::take() {
  std::string text;
  if (saved_ < 0) return text;
  if (holding == this) holding = nullptr;
  std::fflush(stderr);
  // Put back first: anything written from here on goes to stderr itself, nothing in between.
  ::dup2(saved_, STDERR_FILENO);
  ::close(saved_);
  saved_ = -1;
  char buffer[4096];
  off_t offset = 0;
  for (;;) {
    const ssize_t count = ::pread(held_, buffer, sizeof buffer, offset);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    text.append(buffer, std::size_t(count));
    offset += count;
  }
  ::close(held_);
  held_ = -1;
  return text;
}
