// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

// The display mode the program switches to while it runs and back when it ends. The window asks
// for it through this interface only; the program's entry point supplies the real switcher.
struct ScreenSize {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

class ScreenMode {
 public:
  virtual ~ScreenMode() = default;
  // The primary screen's size as the system reports it now, if it can tell.
  virtual std::optional<ScreenSize> currentSize() = 0;
  // Asks for a mode of exactly this size. Failures are ignored by design; the return value is the
  // screen size in force afterwards (if known), which the window uses to centre itself, because
  // Qt learns of a new screen size only later.
  virtual std::optional<ScreenSize> SetResolution(std::uint16_t width, std::uint16_t height) = 0;
};

// Where no mode can be switched (Wayland, offscreen, no X server): does nothing.
class NoScreenMode final : public ScreenMode {
 public:
  std::optional<ScreenSize> currentSize() override { return std::nullopt; }
  std::optional<ScreenSize> SetResolution(std::uint16_t, std::uint16_t) override {
    return std::nullopt;
  }
};
