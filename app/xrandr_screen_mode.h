// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "screen_mode.h"

struct _XDisplay;
class ModeGuardian;

// Everything needed to put the switched output back exactly as it was: its CRTC's mode (and so
// its refresh rate), position, rotation and outputs, and the size of the whole screen. Plain
// data, so that it can be handed to the guardian process as bytes.
struct SavedScreenConfiguration {
  char displayName[256] = {};  // the connection's display, for the guardian to open
  unsigned long crtc = 0;
  unsigned long mode = 0;
  int x = 0;
  int y = 0;
  unsigned short rotation = 0;
  int outputCount = 0;
  unsigned long outputs[16] = {};
  int screenWidth = 0;
  int screenHeight = 0;
  int screenWidthMm = 0;
  int screenHeightMm = 0;
  ScreenSize footprint;  // the CRTC's width and height, as currentSize() reported them
};

// Opens a connection of its own and puts the configuration back unless it is already in force.
// Returns whether it is in force afterwards.
bool restoreScreenConfiguration(const SavedScreenConfiguration& saved);

// Switches the mode of the primary output through XRandR 1.2 on a connection of its own, so that
// nothing here can disturb the toolkit's connection. Without a server or without RandR 1.2 it
// does nothing and knows no size.
//
// The first switch saves the configuration in force before it; a later request for the size it
// had puts that configuration back exactly, not just a mode of that size. A guardian, if given,
// holds the saved configuration from before the first switch until that restore.
class XRandrScreenMode final : public ScreenMode {
 public:
  // displayName as for XOpenDisplay: nullptr means $DISPLAY.
  explicit XRandrScreenMode(const char* displayName = nullptr, ModeGuardian* guardian = nullptr);
  ~XRandrScreenMode() override;
  XRandrScreenMode(const XRandrScreenMode&) = delete;
  XRandrScreenMode& operator=(const XRandrScreenMode&) = delete;

  bool canSwitch() const { return display_ != nullptr; }

  std::optional<ScreenSize> currentSize() override;
  std::optional<ScreenSize> SetResolution(std::uint16_t width, std::uint16_t height) override;

 private:
  void switchTo(ScreenSize wanted);
  void setScreenSize(ScreenSize size);
  std::optional<SavedScreenConfiguration> saveConfiguration();

  _XDisplay* display_ = nullptr;
  ModeGuardian* guardian_ = nullptr;
  std::optional<SavedScreenConfiguration> saved_;
  bool hasRandr13_ = false;
  // Millimetres per pixel when the connection opened; every new screen size keeps this density.
  double millimetresPerPixelX_ = 0;
  double millimetresPerPixelY_ = 0;
};

// One mode an output offers, as far as choosing among modes of one size needs it.
struct ModeChoice {
  unsigned long id = 0;
  double refreshHz = 0;
  bool preferred = false;
};

// Among modes of the wanted size: the one at the current refresh rate, else a preferred one,
// else the fastest. Nothing when there are no candidates.
std::optional<unsigned long> chooseMode(const std::vector<ModeChoice>& sameSize,
                                        std::optional<double> currentRefreshHz);

// XRandR switches real modes only for a toolkit talking X11 to a plain X server; under Wayland
// an X11 client gets an emulated output whose changes reach no monitor.
bool sessionUsesXRandr(std::string_view qtPlatformName, const char* waylandDisplay,
                       const char* xdgSessionType);
