// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "screen_mode.h"

// The screen mode switch waits for the X server, and the window's controls take about as long to
// build: this does the start-up's two calls (the size in force, then the switch to the lab's
// mode) on a thread of its own while the window is built, and hands their answers to the window
// when it asks. Every other call, and a switch to another size, goes to the switcher itself once
// that thread is done.
class SwitchAhead final : public ScreenMode {
 public:
  // The switcher is made on that thread too: opening its X connection waits for the server.
  SwitchAhead(std::function<std::unique_ptr<ScreenMode>()> makeSwitcher, ScreenSize wanted);
  ~SwitchAhead() override;
  SwitchAhead(const SwitchAhead&) = delete;
  SwitchAhead& operator=(const SwitchAhead&) = delete;

  std::optional<ScreenSize> currentSize() override;
  std::optional<ScreenSize> SetResolution(std::uint16_t width, std::uint16_t height) override;

 private:
  ScreenMode& switcher();

  std::unique_ptr<ScreenMode> switcher_;
  ScreenSize wanted_;
  std::optional<ScreenSize> sizeAtStart_;
  std::optional<ScreenSize> sizeSwitchedTo_;
  bool sizeAtStartTaken_ = false;
  bool switchTaken_ = false;
  std::thread ahead_;
};
