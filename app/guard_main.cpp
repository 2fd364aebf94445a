// SPDX-License-Identifier: GPL-3.0-or-later
// The guardian's helper as the program starts it, its socket on descriptor 3.
// Nothing else starts it; run by hand it finds no socket there and ends.
#include <unistd.h>

#include "mode_guardian.h"

int main() {
  // In a session of its own and forked once more, so that the helper is nobody's child: the
  // program reaps this process at once and never waits for the helper.
  ::setsid();
  if (::fork() == 0) ModeGuardian::serveAsHelper(3);
  ::_exit(0);
}
