// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

// The starts that end before the window: neither opens a window, touches the screen mode or lets
// Qt abort. Each answers with the exit status when the program should end at once, having printed
// what it has to say.
namespace startup {

// --help and --version print and give 0; any other argument prints one line and gives 2. Asked
// before Qt starts.
std::optional<int> handleCommandLine(int argc, char* argv[]);

// 1, with one line on stderr, when no display the window system would use can be opened. Asked
// once Qt could not start its window system, to say why.
std::optional<int> checkDisplay();

}  // namespace startup
