// SPDX-License-Identifier: GPL-3.0-or-later
#include "xrandr_screen_mode.h"

// Before Xlib, whose macros clash with Qt's names.
#include <QCoreApplication>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <cstdio>

#include "mode_guardian.h"
#include "x11_token.h"

namespace {

// Xlib reports protocol errors through one process-wide handler whose default exits. While this
// guard lives every error is swallowed; the sync on the way out makes sure the errors of our own
// requests arrive before the previous handler is back.
class IgnoredXErrors {
 public:
  explicit IgnoredXErrors(Display* display)
      : display_(display), previous_(XSetErrorHandler(&ignore)) {}
  ~IgnoredXErrors() {
    XSync(display_, False);
    XSetErrorHandler(previous_);
  }
  IgnoredXErrors(const IgnoredXErrors&) = delete;
  IgnoredXErrors& operator=(const IgnoredXErrors&) = delete;

 private:
  static int ignore(Display*, XErrorEvent*) { return 0; }
  Display* display_;
  XErrorHandler previous_;
};

// Other clients see the screen size and the CRTC change as one step.
class ServerGrab {
 public:
  explicit ServerGrab(Display* display) : display_(display) { XGrabServer(display_); }
  ~ServerGrab() {
    XUngrabServer(display_);
    XSync(display_, False);
  }
  ServerGrab(const ServerGrab&) = delete;
  ServerGrab& operator=(const ServerGrab&) = delete;

 private:
  Display* display_;
};

template <auto release>
struct Releaser {
  template <typename T>
  void operator()(T* p) const {
    release(p);
  }
};
using Resources = std::unique_ptr<XRRScreenResources, Releaser<XRRFreeScreenResources>>;
using OutputInfo = std::unique_ptr<XRROutputInfo, Releaser<XRRFreeOutputInfo>>;
using CrtcInfo = std::unique_ptr<XRRCrtcInfo, Releaser<XRRFreeCrtcInfo>>;

// The output whose mode is switched, with the CRTC that drives it.
struct Target {
  Resources resources;
  OutputInfo output;
  CrtcInfo crtc;
};

std::optional<Target> findTarget(Display* display, Window root, bool hasRandr13) {
  // The "current" query avoids re-probing the monitors, which can take a noticeable time.
  Resources resources{hasRandr13 ? XRRGetScreenResourcesCurrent(display, root)
                                 : XRRGetScreenResources(display, root)};
  if (!resources) return std::nullopt;
  auto driven = [&](RROutput id) {
    OutputInfo info{id != None ? XRRGetOutputInfo(display, resources.get(), id) : nullptr};
    if (info && (info->connection != RR_Connected || info->crtc == None)) info.reset();
    return info;
  };
  OutputInfo output = driven(hasRandr13 ? XRRGetOutputPrimary(display, root) : None);
  for (int i = 0; !output && i < resources->noutput; ++i) output = driven(resources->outputs[i]);
  if (!output) return std::nullopt;
  CrtcInfo crtc{XRRGetCrtcInfo(display, resources.get(), output->crtc)};
  if (!crtc || crtc->mode == None) return std::nullopt;
  return Target{std::move(resources), std::move(output), std::move(crtc)};
}

const XRRModeInfo* findModeInfo(const XRRScreenResources& resources, RRMode id) {
  for (int i = 0; i < resources.nmode; ++i)
    if (resources.modes[i].id == id) return &resources.modes[i];
  return nullptr;
}

double refreshHz(const XRRModeInfo& mode) {
  double lines = mode.vTotal;
  if (mode.modeFlags & RR_DoubleScan) lines *= 2;
  if (mode.modeFlags & RR_Interlace) lines /= 2;
  return mode.hTotal && lines > 0 ? mode.dotClock / (mode.hTotal * lines) : 0;
}

// The area a mode covers on the screen: a quarter turn swaps its sides.
ScreenSize footprint(const XRRModeInfo& mode, Rotation rotation) {
  const auto width = static_cast<std::uint16_t>(mode.width);
  const auto height = static_cast<std::uint16_t>(mode.height);
  if (rotation & (RR_Rotate_90 | RR_Rotate_270)) return {height, width};
  return {width, height};
}

std::optional<RRMode> chooseTargetMode(const Target& target, ScreenSize wanted) {
  const XRRScreenResources& resources = *target.resources;
  std::vector<ModeChoice> sameSize;
  for (int i = 0; i < target.output->nmode; ++i) {
    const XRRModeInfo* mode = findModeInfo(resources, target.output->modes[i]);
    if (mode && footprint(*mode, target.crtc->rotation) == wanted)
      sameSize.push_back({mode->id, refreshHz(*mode), i < target.output->npreferred});
  }
  std::optional<double> currentRefresh;
  if (const XRRModeInfo* current = findModeInfo(resources, target.crtc->mode))
    currentRefresh = refreshHz(*current);
  return chooseMode(sameSize, currentRefresh);
}

// The smallest screen holding every lit CRTC once the target shows a mode of the wanted size;
// nothing if the server allows no screen that large.
std::optional<ScreenSize> screenSizeAfter(Display* display, const Target& target,
                                          ScreenSize wanted) {
  int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
  const Window root = DefaultRootWindow(display);
  if (!XRRGetScreenSizeRange(display, root, &minWidth, &minHeight, &maxWidth, &maxHeight))
    return std::nullopt;
  const XRRScreenResources& resources = *target.resources;
  int right = target.crtc->x + wanted.width;
  int bottom = target.crtc->y + wanted.height;
  for (int i = 0; i < resources.ncrtc; ++i) {
    if (resources.crtcs[i] == target.output->crtc) continue;
    CrtcInfo other{XRRGetCrtcInfo(display, target.resources.get(), resources.crtcs[i])};
    if (!other || other->mode == None) continue;
    right = std::max(right, other->x + static_cast<int>(other->width));
    bottom = std::max(bottom, other->y + static_cast<int>(other->height));
  }
  if (right > maxWidth || bottom > maxHeight) return std::nullopt;
  return ScreenSize{static_cast<std::uint16_t>(std::max(right, minWidth)),
                    static_cast<std::uint16_t>(std::max(bottom, minHeight))};
}

std::optional<ScreenSize> rootSize(Display* display, Window root) {
  Window ignoredRoot;
  int x, y;
  unsigned int width, height, border, depth;
  if (!XGetGeometry(display, root, &ignoredRoot, &x, &y, &width, &height, &border, &depth))
    return std::nullopt;
  return ScreenSize{static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height)};
}

ScreenSize largerOfEach(ScreenSize a, ScreenSize b) {
  return {std::max(a.width, b.width), std::max(a.height, b.height)};
}

bool hasRandr12(Display* display, bool* hasRandr13) {
  IgnoredXErrors ignored(display);
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XRRQueryExtension(display, &eventBase, &errorBase) ||
      !XRRQueryVersion(display, &major, &minor))
    return false;
  *hasRandr13 = major > 1 || minor >= 3;
  return major > 1 || (major == 1 && minor >= 2);
}

ScreenSize savedScreenSize(const SavedScreenConfiguration& saved) {
  return {static_cast<std::uint16_t>(saved.screenWidth),
          static_cast<std::uint16_t>(saved.screenHeight)};
}

// Whether the saved CRTC and screen size are what the server shows now.
bool inForce(Display* display, bool hasRandr13, const SavedScreenConfiguration& saved) {
  const Window root = DefaultRootWindow(display);
  Resources resources{hasRandr13 ? XRRGetScreenResourcesCurrent(display, root)
                                 : XRRGetScreenResources(display, root)};
  if (!resources) return false;
  CrtcInfo crtc{XRRGetCrtcInfo(display, resources.get(), saved.crtc)};
  if (!crtc || crtc->mode != saved.mode || crtc->x != saved.x || crtc->y != saved.y ||
      crtc->rotation != saved.rotation ||
      !std::equal(crtc->outputs, crtc->outputs + crtc->noutput, saved.outputs.begin(),
                  saved.outputs.end()))
    return false;
  return rootSize(display, root) == savedScreenSize(saved);
}

// Puts the saved configuration back; the caller grabs the server and ignores errors. False when
// the server refused the CRTC's configuration (its mode removed, say).
bool applyConfiguration(Display* display, bool hasRandr13, const SavedScreenConfiguration& saved) {
  const Window root = DefaultRootWindow(display);
  Resources resources{hasRandr13 ? XRRGetScreenResourcesCurrent(display, root)
                                 : XRRGetScreenResources(display, root)};
  const auto before = rootSize(display, root);
  if (!resources || !before) return false;
  // Sizes on the way keep the saved screen's density.
  auto setScreenSize = [&](ScreenSize size) {
    auto millimetres = [](int pixels, int savedMm, int savedPixels) {
      return std::max(1, static_cast<int>(std::lround(double(pixels) * savedMm / savedPixels)));
    };
    XRRSetScreenSize(display, root, size.width, size.height,
                     millimetres(size.width, saved.screenWidthMm, saved.screenWidth),
                     millimetres(size.height, saved.screenHeightMm, saved.screenHeight));
  };
  const ScreenSize after = savedScreenSize(saved);
  // As when switching: the CRTC must lie inside the screen at every step.
  const ScreenSize meanwhile = largerOfEach(*before, after);
  if (meanwhile != *before) setScreenSize(meanwhile);
  std::vector<RROutput> outputs(saved.outputs.begin(), saved.outputs.end());
  if (XRRSetCrtcConfig(display, resources.get(), saved.crtc, CurrentTime, saved.x, saved.y,
                       saved.mode, saved.rotation, outputs.data(),
                       int(outputs.size())) != RRSetConfigSuccess) {
    if (meanwhile != *before) setScreenSize(*before);
    return false;
  }
  // The saved millimetres exactly, whatever the sizes on the way were.
  XRRSetScreenSize(display, root, after.width, after.height, saved.screenWidthMm,
                   saved.screenHeightMm);
  return true;
}

}  // namespace

bool restoreScreenConfiguration(Display* display, const SavedScreenConfiguration& saved) {
  bool hasRandr13 = false;
  if (!hasRandr12(display, &hasRandr13)) return false;
  IgnoredXErrors ignored(display);
  ServerGrab grab(display);
  return inForce(display, hasRandr13, saved) || applyConfiguration(display, hasRandr13, saved);
}

std::optional<unsigned long> chooseMode(const std::vector<ModeChoice>& sameSize,
                                        std::optional<double> currentRefreshHz) {
  if (sameSize.empty()) return std::nullopt;
  // Modes with the same timing give the same figure; a hundredth of a hertz still tells
  // 59.94 from 60.
  if (currentRefreshHz)
    for (const ModeChoice& mode : sameSize)
      if (std::abs(mode.refreshHz - *currentRefreshHz) < 0.01) return mode.id;
  for (const ModeChoice& mode : sameSize)
    if (mode.preferred) return mode.id;
  return std::max_element(
             sameSize.begin(), sameSize.end(),
             [](const ModeChoice& a, const ModeChoice& b) { return a.refreshHz < b.refreshHz; })
      ->id;
}

bool sessionUsesXRandr(std::string_view qtPlatformName, const char* waylandDisplay,
                       const char* xdgSessionType) {
  const bool waylandSession = (waylandDisplay && *waylandDisplay) ||
                              std::string_view(xdgSessionType ? xdgSessionType : "") == "wayland";
  return qtPlatformName == "xcb" && !waylandSession;
}

XRandrScreenMode::XRandrScreenMode(const char* displayName, ModeGuardian* guardian)
    : guardian_(guardian) {
  Display* display = XOpenDisplay(displayName);
  if (!display) return;
  if (!hasRandr12(display, &hasRandr13_)) {
    XCloseDisplay(display);
    return;
  }
  display_ = display;
  // The connection is fresh, so Xlib's copy of the screen's dimensions is still true here.
  const int screen = DefaultScreen(display);
  const int widthMm = DisplayWidthMM(display, screen);
  const int heightMm = DisplayHeightMM(display, screen);
  constexpr double kMillimetresPerPixelAt96Dpi = 25.4 / 96;
  millimetresPerPixelX_ =
      widthMm > 0 ? double(widthMm) / DisplayWidth(display, screen) : kMillimetresPerPixelAt96Dpi;
  millimetresPerPixelY_ = heightMm > 0 ? double(heightMm) / DisplayHeight(display, screen)
                                       : kMillimetresPerPixelAt96Dpi;
}

XRandrScreenMode::~XRandrScreenMode() {
  if (display_) XCloseDisplay(display_);
}

std::optional<ScreenSize> XRandrScreenMode::currentSize() {
  if (!display_) return std::nullopt;
  IgnoredXErrors ignored(display_);
  const Window root = DefaultRootWindow(display_);
  if (const auto target = findTarget(display_, root, hasRandr13_))
    return ScreenSize{static_cast<std::uint16_t>(target->crtc->width),
                      static_cast<std::uint16_t>(target->crtc->height)};
  return rootSize(display_, root);
}

std::optional<ScreenSize> XRandrScreenMode::SetResolution(std::uint16_t width,
                                                          std::uint16_t height) {
  if (!display_ || finished_) return currentSize();
  const ScreenSize wanted{width, height};
  bool restored = false;
  {
    IgnoredXErrors ignored(display_);
    ServerGrab grab(display_);
    if (!saved_) {
      // In the same grab as the switch, so that no other start can come in between.
      if (mayStartSwitching()) saved_ = saveConfiguration();
      // Told before the switch, so that from now on any ending of the process puts it back.
      if (saved_ && guardian_) guardian_->hold(*saved_);
      finished_ = !saved_;
    } else if (wanted == saved_->footprint) {
      restored = applyConfiguration(display_, hasRandr13_, *saved_);
    }
    if (saved_ && !restored) switchTo(wanted);
  }
  // Only once the grab is over and the server has done it all.
  if (restored && guardian_) giveUpToken();
  return currentSize();
}

bool XRandrScreenMode::mayStartSwitching() {
  if (!guardian_) return true;
  if (!guardian_->holdsToken()) return false;
  tokenWindow_ = x11token::makeWindow(display_);
  if (x11token::takeForSwitching(display_, x11token::namesFor(display_), guardian_->key(),
                                 tokenWindow_))
    return true;
  std::fprintf(
      stderr,
      "%s: another copy may be switching this X screen, so the screen mode stays as it is\n",
      qPrintable(QCoreApplication::applicationName()));
  return false;
}

void XRandrScreenMode::giveUpToken() {
  guardian_->release();
  XDestroyWindow(display_, tokenWindow_);
  XFlush(display_);
  tokenWindow_ = 0;
  finished_ = true;
}

std::optional<SavedScreenConfiguration> XRandrScreenMode::saveConfiguration() {
  const Window root = DefaultRootWindow(display_);
  const auto target = findTarget(display_, root, hasRandr13_);
  const auto screen = rootSize(display_, root);
  if (!target || !screen) return std::nullopt;
  const XRRCrtcInfo& crtc = *target->crtc;
  SavedScreenConfiguration saved;
  saved.crtc = target->output->crtc;
  saved.mode = crtc.mode;
  saved.x = crtc.x;
  saved.y = crtc.y;
  saved.rotation = crtc.rotation;
  saved.outputs.assign(crtc.outputs, crtc.outputs + crtc.noutput);
  saved.screenWidth = screen->width;
  saved.screenHeight = screen->height;
  saved.screenWidthMm =
      std::max(1, static_cast<int>(std::lround(screen->width * millimetresPerPixelX_)));
  saved.screenHeightMm =
      std::max(1, static_cast<int>(std::lround(screen->height * millimetresPerPixelY_)));
  saved.footprint = {static_cast<std::uint16_t>(crtc.width),
                     static_cast<std::uint16_t>(crtc.height)};
  return saved;
}

void XRandrScreenMode::switchTo(ScreenSize wanted) {
  const Window root = DefaultRootWindow(display_);
  const auto target = findTarget(display_, root, hasRandr13_);
  if (!target) return;
  const auto mode = chooseTargetMode(*target, wanted);
  if (!mode) return;
  const auto before = rootSize(display_, root);
  const auto after = screenSizeAfter(display_, *target, wanted);
  if (!before || !after) return;

  // A CRTC must lie inside the screen at every step: grow first, shrink last.
  const ScreenSize meanwhile = largerOfEach(*before, *after);
  if (meanwhile != *before) setScreenSize(meanwhile);
  const XRRCrtcInfo& crtc = *target->crtc;
  const bool switched = XRRSetCrtcConfig(display_, target->resources.get(), target->output->crtc,
                                         CurrentTime, crtc.x, crtc.y, *mode, crtc.rotation,
                                         crtc.outputs, crtc.noutput) == RRSetConfigSuccess;
  const ScreenSize settled = switched ? *after : *before;
  if (settled != meanwhile) setScreenSize(settled);
}

void XRandrScreenMode::setScreenSize(ScreenSize size) {
  auto millimetres = [](std::uint16_t pixels, double perPixel) {
    return std::max(1, static_cast<int>(std::lround(pixels * perPixel)));
  };
  XRRSetScreenSize(display_, DefaultRootWindow(display_), size.width, size.height,
                   millimetres(size.width, millimetresPerPixelX_),
                   millimetres(size.height, millimetresPerPixelY_));
}
