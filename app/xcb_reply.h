// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <type_traits>

namespace xcbreply {

// xcb hands replies and errors over as malloc'ed blocks.
struct Free {
  void operator()(void* block) const { std::free(block); }
};
template <typename Reply>
using Owned = std::unique_ptr<Reply, Free>;

// Waits for the reply to a request already sent: empty when the request failed, whose error
// comes back here and is dropped, instead of reaching the connection's error handling. Requests
// sent together and collected after are waited for once, not once each.
template <typename Reply, typename Cookie>
auto collect(xcb_connection_t* connection, Reply reply, Cookie cookie) {
  xcb_generic_error_t* error = nullptr;
  auto* answer = reply(connection, cookie, &error);
  std::free(error);
  return Owned<std::remove_pointer_t<decltype(answer)>>(answer);
}

// Sends a request and waits for its reply, as collect().
template <typename Request, typename Reply, typename... Arguments>
auto ask(xcb_connection_t* connection, Request request, Reply reply, Arguments... arguments) {
  return collect(connection, reply, request(connection, arguments...));
}

}  // namespace xcbreply
