// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "screen_mode.h"

struct _XDisplay;
class ModeGuardian;

// Everything needed to put the switched output back exactly as it was: its CRTC's mode (and so
// its refresh rate), position, rotation and outputs, and the size of the whole screen. The
// guardian restores on a connection of its own to the same display, so no name travels.
struct SavedScreenConfiguration {
  unsigned long crtc = 0;
  unsigned long mode = 0;
  int x = 0;
  int y = 0;
  unsigned short rotation = 0;
  int screenWidth = 0;
  int screenHeight = 0;
  int screenWidthMm = 0;
  int screenHeightMm = 0;
  ScreenSize footprint;  // the CRTC's width and height, as currentSize() reported them
  std::vector<unsigned long> outputs;
};

// Puts the configuration back on this connection unless it is already in force. Returns whether
// it is in force afterwards.
bool restoreScreenConfiguration(_XDisplay* display, const SavedScreenConfiguration& saved);

// Switches the mode of the primary output through XRandR 1.2 on a connection of its own, so that
// nothing here can disturb the toolkit's connection. Without a server or without RandR 1.2 it
// does nothing and knows no size.
//
// The first switch saves the configuration in force before it; a later request for the size it
// had puts that configuration back exactly, not just a mode of that size. A guardian, if given,
// holds the saved configuration from before the first switch until that restore, and its token
// is required: without it nothing is switched, and once the configuration is back the token is
// given up and nothing more is switched. Nothing is switched either where the configuration
// could not be saved.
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
  bool mayStartSwitching();
  void giveUpToken();

  _XDisplay* display_ = nullptr;
  ModeGuardian* guardian_ = nullptr;
  std::optional<SavedScreenConfiguration> saved_;
  // Switching is over for good: refused at the start, or the configuration is back.
  bool finished_ = false;
  unsigned long tokenWindow_ = 0;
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
