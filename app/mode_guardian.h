// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

struct SavedScreenConfiguration;

// A small helper process that holds the program's token on its X server (x11_token.h) and puts
// the screen configuration back if the program ends without doing so itself: killed, crashed, or
// cut off from its X connection, which makes the toolkit call exit(). It waits on a socket whose
// other end only the program holds, so the end of the program, however it comes, closes it; it
// gives the token up only once the saved configuration is back, since it restores on the same
// connection that holds the token.
//
// The helper is a small program of its own, spawned so that the program's memory is not copied
// (where that program is missing, a fork of this process stands in). It runs no toolkit code
// and, on X11, opens a connection of its own to the display in $DISPLAY while the program's
// toolkit starts. It is in a session of its own and ignores the termination signals, so a Ctrl+C
// in the terminal or a session's SIGTERM cannot end it before the program has gone; it holds no
// terminal, folder or descriptor of the program's but its socket. It restores at most once and
// exits as soon as it has restored, has been told it is not needed, or has found the token held
// by another copy.
class ModeGuardian {
 public:
  enum class Verdict {
    Owner,    // the token is this program's: it may switch the screen
    Shown,    // another copy holds it and has shown its window
    Silent,   // another copy holds it but did not answer
    NoToken,  // none to be had: no helper, no X display, or the server would not give it
  };
  enum class Request { Nothing, Show, HelperGone };

  // No helper: hold() and release() do nothing, and there is no token.
  ModeGuardian() = default;
  // Starts the helper: the program at `helper`, else a fork of this process. Call while the
  // process has one thread (before the toolkit starts), since a forked child carries on in a
  // copy of it. Without a helper on failure.
  static ModeGuardian start(const std::string& helper);
  // The helper program's own work, on the socket it was started with: it forks the helper in
  // its turn. Never returns.
  [[noreturn]] static void serveAsHelper(int socket);

  ~ModeGuardian();
  ModeGuardian(ModeGuardian&& other) noexcept;
  ModeGuardian& operator=(ModeGuardian&& other) noexcept;
  ModeGuardian(const ModeGuardian&) = delete;
  ModeGuardian& operator=(const ModeGuardian&) = delete;

  // What the helper found on the X server; waits for it the first time.
  Verdict verdict();
  bool holdsToken() { return verdict() == Verdict::Owner; }
  // What the helper's window carries on the server, for the switcher to know it by.
  std::uint64_t key() const { return key_; }

  // Readable when the helper passes on another start's request to show the window.
  int descriptor() const { return socket_; }
  // Takes what the helper has sent without waiting.
  Request takeRequest();
  // The window is shown: the helper tells those who asked.
  void acknowledgeShown();

  // Hands the helper the configuration to put back; call before changing it. Once only.
  void hold(const SavedScreenConfiguration& saved);
  // The program has put the configuration back itself, or there is nothing to guard: the helper
  // exits, and with it the token. The descriptor stays open, so that whatever watches it sees
  // the helper's end rather than a descriptor reused.
  void release();

 private:
  ModeGuardian(int socket, std::uint64_t key, int middle)
      : socket_(socket), key_(key), middle_(middle) {}
  void send(const void* bytes, unsigned long size);
  void close();
  void reapMiddle();

  int socket_ = -1;
  std::uint64_t key_ = 0;
  int middle_ = -1;  // the child that forks the helper, until it is reaped
  bool decided_ = false;
  Verdict verdict_ = Verdict::NoToken;
};
