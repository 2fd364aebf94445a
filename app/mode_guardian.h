// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct SavedScreenConfiguration;

// A small helper process that puts the screen configuration back if the program ends without
// doing so itself: killed, crashed, or cut off from its X connection, which makes the toolkit
// call exit(). It waits on a socket whose other end only the program holds, so the end of the
// program, however it comes, closes it.
//
// The helper is forked, runs no toolkit code and opens an X connection of its own only to
// restore. It is in a session of its own and ignores the termination signals, so a Ctrl+C in the
// terminal or a session's SIGTERM cannot end it before the program has gone; it holds no
// terminal, folder or descriptor of the program's but its socket. It restores at most once and
// exits as soon as it has restored or has been told it is not needed.
class ModeGuardian {
 public:
  // No helper: hold() and release() do nothing.
  ModeGuardian() = default;
  // Starts the helper. Call while the process has one thread (before the toolkit starts), since
  // the child carries on in a copy of the process. Without a helper on failure.
  static ModeGuardian start();

  ~ModeGuardian();
  ModeGuardian(ModeGuardian&& other) noexcept;
  ModeGuardian& operator=(ModeGuardian&& other) noexcept;
  ModeGuardian(const ModeGuardian&) = delete;
  ModeGuardian& operator=(const ModeGuardian&) = delete;

  // Hands the helper the configuration to put back; call before changing it. Once only.
  void hold(const SavedScreenConfiguration& saved);
  // The program has put the configuration back itself, or never changed it: the helper exits.
  void release();

  bool running() const { return socket_ != -1; }

 private:
  explicit ModeGuardian(int socket) : socket_(socket) {}
  void send(const void* bytes, unsigned long size);
  void close();

  int socket_ = -1;
};
