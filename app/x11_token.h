// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

struct _XDisplay;
union _XEvent;

// One switcher per X screen, kept by the X server itself: selections, which one client owns at a
// time until it gives them up or its connection ends, however it ends (the convention of window
// and compositing managers' WM_Sn).
//
// Two selections per screen make the token. The guardian, the helper that outlives the program,
// owns the first from before the switch until the saved mode is back; the program owns the
// second from its switch until it ends. A start may go on to switch only if it finds both
// without an owner, so that neither the program's own death nor its guardian's lets a second
// one in while the screen is switched. Each test-and-take happens under a server grab, so it is
// atomic. A start that finds the token held asks the guardian that holds it to show its
// program's window, and waits until it has, or until the holder has gone and it may try again.
namespace x11token {

using Window = unsigned long;

struct Names {
  unsigned long guardian = 0;  // _HUMIDITY_LAB_S<screen>
  unsigned long program = 0;   // _HUMIDITY_LAB_SWITCHER_S<screen>
  unsigned long show = 0;      // the request to show the window, and its answer
  unsigned long shown = 0;
  unsigned long key = 0;  // the guardian window's property that names its program
};

// The names for the connection's default screen: the one that is switched.
Names namesFor(_XDisplay* display);

// An unmapped window for owning a selection and receiving requests.
Window makeWindow(_XDisplay* display);

enum class Claim {
  Taken,   // the guardian selection is now `mine`'s
  Shown,   // the holder has shown its window
  Silent,  // it is held, but the holder did not answer in time
  Failed,  // the server would not give it
};

// In a starting guardian: takes the token for `mine`, which carries `key`, if nobody holds it;
// otherwise asks the holder to show its window, waiting at most `patienceMs` in all.
Claim claim(_XDisplay* display, const Names& names, Window mine, std::uint64_t key, int patienceMs);

// In the guardian that holds the token: the window that sends this request to show, if it is one.
std::optional<Window> showRequest(const _XEvent& event, const Names& names, Window mine);
void answerShown(_XDisplay* display, const Names& names, Window mine, Window requester);

// In the program, under the grab of its first switch: true if the guardian selection is held by
// the guardian whose window carries `key`; the program's selection is then taken for `window`.
bool takeForSwitching(_XDisplay* display, const Names& names, std::uint64_t key, Window window);

}  // namespace x11token
