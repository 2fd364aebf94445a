// SPDX-License-Identifier: GPL-3.0-or-later
#include "switch_ahead.h"

SwitchAhead::SwitchAhead(std::function<std::unique_ptr<ScreenMode>()> makeSwitcher,
                         ScreenSize wanted)
    : wanted_(wanted), ahead_([this, make = std::move(makeSwitcher)] {
        switcher_ = make();
        // In the order the window asks: the size to put back is the one before the switch.
        sizeAtStart_ = switcher_->currentSize();
        sizeSwitchedTo_ = switcher_->SetResolution(wanted_.width, wanted_.height);
      }) {}

SwitchAhead::~SwitchAhead() {
  if (ahead_.joinable()) ahead_.join();
}

ScreenMode& SwitchAhead::switcher() {
  if (ahead_.joinable()) ahead_.join();
  return *switcher_;
}

std::optional<ScreenSize> SwitchAhead::currentSize() {
  ScreenMode& mode = switcher();
  if (sizeAtStartTaken_ || switchTaken_) return mode.currentSize();
  sizeAtStartTaken_ = true;
  return sizeAtStart_;
}

std::optional<ScreenSize> SwitchAhead::SetResolution(std::uint16_t width, std::uint16_t height) {
  ScreenMode& mode = switcher();
  if (switchTaken_ || ScreenSize{width, height} != wanted_) {
    // The size at start is history once anything else has been asked for.
    switchTaken_ = true;
    return mode.SetResolution(width, height);
  }
  switchTaken_ = true;
  return sizeSwitchedTo_;
}
