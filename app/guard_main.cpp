// SPDX-License-Identifier: GPL-3.0-or-later
// The guardian's helper as the program starts it, its socket on descriptor 3.
#include <sys/stat.h>

#include <cstdio>

#include "app_info.h"
#include "mode_guardian.h"

int main() {
  struct stat socket;
  if (::fstat(3, &socket) != 0 || !S_ISSOCK(socket.st_mode)) {
    std::fputs("guardian: started by " HUMIDITY_LAB_NAME " alone, which hands it a socket\n",
               stderr);
    return 2;
  }
  ModeGuardian::serveAsHelper(3);
}
