// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace startup {

// Puts /dev/null on whichever of standard input, output and error a launcher left closed. Else
// the next file or socket the program opens takes that number, and whatever is written to the
// stream (Qt's warnings) goes into it.
void openClosedStandardStreams();

}  // namespace startup
