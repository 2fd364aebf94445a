// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "screen_mode.h"

// A stand-in that records every request for tests; offers the sizes it is given.
class RecordingScreenMode final : public ScreenMode {
 public:
  explicit RecordingScreenMode(ScreenSize start, std::vector<ScreenSize> offered = {})
      : current_(start), offered_(std::move(offered)) {}
  std::optional<ScreenSize> currentSize() override { return current_; }
  // A size outside the offered list is recorded but changes nothing, and the caller gets the size
  // still in force, not an empty optional. With the default empty list, each request ends that
  // way.
  std::optional<ScreenSize> SetResolution(std::uint16_t width, std::uint16_t height) override {
    const ScreenSize wanted{width, height};
    requests.push_back(wanted);
    // Runs before current_ changes, so a hook that asks for currentSize() still gets the old size.
    if (onRequest) onRequest(wanted);
    for (const ScreenSize& size : offered_)
      if (size == wanted) current_ = wanted;
    return current_;
  }
  std::vector<ScreenSize> requests;
  std::function<void(ScreenSize)> onRequest;

 private:
  ScreenSize current_;
  std::vector<ScreenSize> offered_;
};
