// SPDX-License-Identifier: GPL-3.0-or-later
// Another client of the program's X server, for run_single_instance_tests.sh:
//   token_probe flood PEERS REQUESTS SECONDS
//     PEERS connections that each ask the token's holder to show its window from a window of
//     their own and never read a reply, and REQUESTS more requests naming windows that do not
//     exist; the peers stay connected, silent, for SECONDS.
//   token_probe take
//     takes the guardian's selection from whoever holds it and keeps it until killed; exits 3
//     at once if the server does not let this client in.
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "x11_token.h"

namespace {

void ask(Display* display, Window holder, unsigned long showAtom, Window from) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = holder;
  event.xclient.message_type = showAtom;
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(from);
  XSendEvent(display, holder, False, NoEventMask, &event);
}

int flood(int peers, int requests, int seconds) {
  std::vector<Display*> connections;
  for (int i = 0; i < peers; ++i) {
    Display* peer = XOpenDisplay(nullptr);
    if (!peer) break;
    const x11token::Names names = x11token::namesFor(peer);
    const Window holder = XGetSelectionOwner(peer, names.guardian);
    if (holder != None) ask(peer, holder, names.show, x11token::makeWindow(peer));
    XFlush(peer);
    connections.push_back(peer);
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const x11token::Names names = x11token::namesFor(display);
  const Window holder = XGetSelectionOwner(display, names.guardian);
  if (holder == None) return 1;
  for (int i = 0; i < requests; ++i) ask(display, holder, names.show, 0x1fffff00 + (i % 200));
  XSync(display, False);
  std::printf("%zu silent peers, %d requests\n", connections.size(), requests);
  std::fflush(stdout);
  ::sleep(unsigned(seconds));
  return 0;
}

int take() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 3;
  const x11token::Names names = x11token::namesFor(display);
  XSetSelectionOwner(display, names.guardian, x11token::makeWindow(display), CurrentTime);
  XSync(display, False);
  std::puts("took the guardian's selection");
  std::fflush(stdout);
  for (;;) ::pause();
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc == 5 && std::strcmp(argv[1], "flood") == 0)
    return flood(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
  if (argc == 2 && std::strcmp(argv[1], "take") == 0) return take();
  std::fprintf(stderr, "usage: %s flood PEERS REQUESTS SECONDS | take\n", argv[0]);
  return 2;
}
