// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Where the guardian's helper program lies: found from where this program lies, never from its
// environment or command line. Empty where that cannot be told.
std::string guardianHelperPath();
