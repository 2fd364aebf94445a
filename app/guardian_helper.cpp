// SPDX-License-Identifier: GPL-3.0-or-later
#include "guardian_helper.h"

#include <linux/limits.h>
#include <unistd.h>

#include "app_info.h"

std::string guardianHelperPath() {
  char self[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self);
  if (length <= 0 || std::size_t(length) == sizeof self) return {};
  std::string path(self, std::size_t(length));
  path.resize(path.rfind('/') + 1);
  return path + HUMIDITY_GUARD_FROM_PROGRAM;
}
