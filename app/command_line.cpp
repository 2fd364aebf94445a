// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_line.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "app_info.h"
#include "held_stderr.h"

namespace startup {

namespace {

constexpr const char* kHelp =
    "Usage: " HUMIDITY_LAB_NAME
    " [--help | --version]\n"
    "\n"
    "Virtual grade-8 physics laboratory \"Определение влажности воздуха\":\n"
    "determining the relative humidity of air with a psychrometer.\n"
    "Run it without arguments in a graphical session (X11 or Wayland). While it runs,\n"
    "it switches an X11 screen to 1600 x 900 and restores the previous mode when it closes.\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "Keys on the task page (\"задание\"), wherever the keyboard focus is:\n"
    "  F5  \"измерить\": take the readings\n"
    "  F6  \"проверить\": check the four answers\n"
    "  F7  \"завершить\": finish the experiment\n"
    "  F8  say the thermometers' readings again (through a screen reader)\n"
    "Tab moves between the page buttons and the answer fields, Enter presses a button.\n"
    "With a screen reader such as Orca, every page is named when it is shown and can be\n"
    "read in flat review; the psychrometric table reads row by row, \"пусто\" for an\n"
    "empty cell.\n";

constexpr const char* kVersion =
    HUMIDITY_LAB_NAME " " HUMIDITY_LAB_VERSION
                      "\n"
                      "License GPL-3.0-or-later <https://www.gnu.org/licenses/gpl.html>.\n"
                      "This is free software: you are free to change and redistribute it.\n"
                      "There is NO WARRANTY, to the extent permitted by law.\n";

constexpr const char* kNeedsSession = "the program needs a graphical session (X11 or Wayland)";

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Empty when the display opens; otherwise why not, if the server said.
std::optional<std::string> xRefusal(const std::string& display) {
  // libxcb writes a server's refusal (such as "Authorization required, ...") straight to
  // stderr; caught, it becomes part of the one line the program prints.
  HeldStderr stderrText;
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  const bool opened = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  std::string reason = stderrText.take();
  if (opened) return std::nullopt;
  for (char& c : reason)
    if (c == '\n' || c == '\0') c = ' ';
  while (!reason.empty() && reason.back() == ' ') reason.pop_back();
  return reason;
}

// Where libwayland looks for the compositor's socket.
std::string waylandSocketPath(const std::string& display) {
  if (!display.empty() && display.front() == '/') return display;
  const std::string runtime = environment("XDG_RUNTIME_DIR");
  return runtime.empty() ? std::string() : runtime + '/' + display;
}

bool canOpenWayland(const std::string& display) {
  const std::string path = waylandSocketPath(display);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return false;
  const bool opened =
      ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(socket);
  return opened;
}

}  // namespace

std::optional<int> handleCommandLine(int argc, char* argv[]) {
  const char* answer = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "--version") {
      if (!answer) answer = argument == "--help" ? kHelp : kVersion;
      continue;
    }
    std::fprintf(stderr,
                 "%s: unknown argument \"%s\" (the program takes only --help and --version)\n",
                 HUMIDITY_LAB_NAME, argv[i]);
    return 2;
  }
  if (!answer) return std::nullopt;
  std::fputs(answer, stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

std::optional<int> checkDisplay() {
  // Which window systems Qt would try: the one named in QT_QPA_PLATFORM, or either by default.
  bool wantX = false;
  bool wantWayland = false;
  const std::string platforms = environment("QT_QPA_PLATFORM");
  if (platforms.empty()) {
    wantX = wantWayland = true;
  } else {
    std::string_view rest = platforms;
    while (!rest.empty()) {
      const std::string_view entry = rest.substr(0, rest.find(';'));
      rest.remove_prefix(std::min(rest.size(), entry.size() + 1));
      // Options after the name (xcb:display=...) may name the display themselves.
      if (entry.find(':') != std::string_view::npos) return std::nullopt;
      const std::string_view name = entry;
      if (name == "xcb") {
        wantX = true;
      } else if (name.starts_with("wayland")) {
        wantWayland = true;
      } else if (!name.empty()) {
        // Offscreen, VNC, a framebuffer...: no display to look for here; Qt reports its own.
        return std::nullopt;
      }
    }
  }

  const std::string x = environment("DISPLAY");
  std::string wayland = environment("WAYLAND_DISPLAY");
  // A compositor that handed over its socket already, or libwayland's default name when Wayland
  // was asked for by name.
  if (wantWayland && !environment("WAYLAND_SOCKET").empty()) return std::nullopt;
  if (wayland.empty() && wantWayland && !platforms.empty()) wayland = "wayland-0";

  const bool tryX = wantX && !x.empty();
  const bool tryWayland = wantWayland && !wayland.empty();
  std::optional<std::string> refusal;
  if (tryX && !(refusal = xRefusal(x))) return std::nullopt;
  if (tryWayland && canOpenWayland(wayland)) return std::nullopt;
  const std::string because =
      refusal && !refusal->empty() ? " (the server says: " + *refusal + ")" : std::string();

  if (!tryX && !tryWayland) {
    const char* missing = wantX && wantWayland ? "neither DISPLAY nor WAYLAND_DISPLAY is set"
                          : wantX              ? "DISPLAY is not set"
                                               : "WAYLAND_DISPLAY is not set";
    std::fprintf(stderr, "%s: no display: %s; %s\n", HUMIDITY_LAB_NAME, missing, kNeedsSession);
  } else if (tryX && tryWayland) {
    std::fprintf(stderr,
                 "%s: cannot open the X display \"%s\"%s nor the Wayland display \"%s\"; %s\n",
                 HUMIDITY_LAB_NAME, x.c_str(), because.c_str(), wayland.c_str(), kNeedsSession);
  } else if (tryX) {
    std::fprintf(stderr, "%s: cannot open the X display \"%s\"%s; %s\n", HUMIDITY_LAB_NAME,
                 x.c_str(), because.c_str(), kNeedsSession);
  } else {
    std::fprintf(stderr, "%s: cannot connect to the Wayland display \"%s\"; %s\n",
                 HUMIDITY_LAB_NAME, wayland.c_str(), kNeedsSession);
  }
  return 1;
}

}  // namespace startup
