// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// While it lives, whatever is written to stderr, by any thread and by libraries that write to
// the descriptor itself, is kept in memory instead, until take() puts stderr back and gives it.
// Where no memory file can be made, or stderr is closed, nothing is held and take() gives "".
// A process that dies meanwhile (an abort, a crash, a sanitizer's report) gives it out first.
class HeldStderr {
 public:
  HeldStderr();
  // Puts stderr back; what was held and not taken is dropped.
  ~HeldStderr();
  HeldStderr(const HeldStderr&) = delete;
  HeldStderr& operator=(const HeldStderr&) = delete;

  std::string take();

 private:
  int saved_ = -1;
  int held_ = -1;
};
