// SPDX-License-Identifier: GPL-3.0-or-later
#include "xrandr_screen_mode.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xcb/randr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

#include "app_info.h"
#include "mode_guardian.h"
#include "x11_token.h"
#include "xcb_reply.h"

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

using xcbreply::ask;
using xcbreply::collect;
using xcbreply::Owned;

// The screen's resources, from either query: their replies differ in type, not in content.
struct Resources {
  xcb_timestamp_t configTimestamp = XCB_CURRENT_TIME;
  std::vector<xcb_randr_crtc_t> crtcs;
  std::vector<xcb_randr_output_t> outputs;
  std::vector<xcb_randr_mode_info_t> modes;
};

template <typename Reply, typename Crtcs, typename Outputs, typename Modes>
std::optional<Resources> resourcesFrom(const Owned<Reply>& reply, Crtcs crtcs, Outputs outputs,
                                       Modes modes) {
  if (!reply) return std::nullopt;
  Resources resources;
  resources.configTimestamp = reply->config_timestamp;
  resources.crtcs.assign(crtcs(reply.get()), crtcs(reply.get()) + reply->num_crtcs);
  resources.outputs.assign(outputs(reply.get()), outputs(reply.get()) + reply->num_outputs);
  resources.modes.assign(modes(reply.get()), modes(reply.get()) + reply->num_modes);
  return resources;
}

std::optional<Resources> screenResources(xcb_connection_t* connection, xcb_window_t root,
                                         bool hasRandr13) {
  // The "current" query avoids re-probing the monitors, which can take a noticeable time.
  if (hasRandr13)
    return resourcesFrom(ask(connection, xcb_randr_get_screen_resources_current,
                             xcb_randr_get_screen_resources_current_reply, root),
                         xcb_randr_get_screen_resources_current_crtcs,
                         xcb_randr_get_screen_resources_current_outputs,
                         xcb_randr_get_screen_resources_current_modes);
  return resourcesFrom(
      ask(connection, xcb_randr_get_screen_resources, xcb_randr_get_screen_resources_reply, root),
      xcb_randr_get_screen_resources_crtcs, xcb_randr_get_screen_resources_outputs,
      xcb_randr_get_screen_resources_modes);
}

using OutputInfo = Owned<xcb_randr_get_output_info_reply_t>;
using CrtcInfo = Owned<xcb_randr_get_crtc_info_reply_t>;

CrtcInfo crtcInfo(xcb_connection_t* connection, const Resources& resources, xcb_randr_crtc_t crtc) {
  return ask(connection, xcb_randr_get_crtc_info, xcb_randr_get_crtc_info_reply, crtc,
             resources.configTimestamp);
}

// The outputs a CRTC drives, where they lie in its reply.
std::span<const xcb_randr_output_t> crtcOutputs(const xcb_randr_get_crtc_info_reply_t& crtc) {
  return {xcb_randr_get_crtc_info_outputs(&crtc), crtc.num_outputs};
}

// The output whose mode is switched, with the CRTC that drives it.
struct Target {
  Resources resources;
  OutputInfo output;
  CrtcInfo crtc;
};

std::optional<Target> findTarget(xcb_connection_t* connection, xcb_window_t root, bool hasRandr13) {
  // Asked ahead of the resources, so that both answers come in one wait.
  std::optional<xcb_randr_get_output_primary_cookie_t> primaryAsked;
  if (hasRandr13) primaryAsked = xcb_randr_get_output_primary(connection, root);
  std::optional<Resources> resources = screenResources(connection, root, hasRandr13);
  xcb_randr_output_t primary = XCB_NONE;
  if (primaryAsked)
    if (const auto reply = collect(connection, xcb_randr_get_output_primary_reply, *primaryAsked))
      primary = reply->output;
  if (!resources) return std::nullopt;
  auto driven = [&](xcb_randr_output_t id) {
    OutputInfo info;
    if (id != XCB_NONE)
      info = ask(connection, xcb_randr_get_output_info, xcb_randr_get_output_info_reply, id,
                 resources->configTimestamp);
    if (info && (info->connection != XCB_RANDR_CONNECTION_CONNECTED || info->crtc == XCB_NONE))
      info.reset();
    return info;
  };
  OutputInfo output = driven(primary);
  for (std::size_t i = 0; !output && i < resources->outputs.size(); ++i)
    output = driven(resources->outputs[i]);
  if (!output) return std::nullopt;
  CrtcInfo crtc = crtcInfo(connection, *resources, output->crtc);
  if (!crtc || crtc->mode == XCB_NONE) return std::nullopt;
  return Target{std::move(*resources), std::move(output), std::move(crtc)};
}

const xcb_randr_mode_info_t* findModeInfo(const Resources& resources, xcb_randr_mode_t id) {
  for (const xcb_randr_mode_info_t& mode : resources.modes)
    if (mode.id == id) return &mode;
  return nullptr;
}

double refreshHz(const xcb_randr_mode_info_t& mode) {
  double lines = mode.vtotal;
  if (mode.mode_flags & XCB_RANDR_MODE_FLAG_DOUBLE_SCAN) lines *= 2;
  if (mode.mode_flags & XCB_RANDR_MODE_FLAG_INTERLACE) lines /= 2;
  return mode.htotal && lines > 0 ? mode.dot_clock / (mode.htotal * lines) : 0;
}

// The area a mode covers on the screen: a quarter turn swaps its sides.
ScreenSize footprint(const xcb_randr_mode_info_t& mode, std::uint16_t rotation) {
  if (rotation & (XCB_RANDR_ROTATION_ROTATE_90 | XCB_RANDR_ROTATION_ROTATE_270))
    return {mode.height, mode.width};
  return {mode.width, mode.height};
}

std::optional<xcb_randr_mode_t> chooseTargetMode(const Target& target, ScreenSize wanted) {
  const xcb_randr_mode_t* offered = xcb_randr_get_output_info_modes(target.output.get());
  std::vector<ModeChoice> sameSize;
  for (int i = 0; i < target.output->num_modes; ++i) {
    const xcb_randr_mode_info_t* mode = findModeInfo(target.resources, offered[i]);
    if (mode && footprint(*mode, target.crtc->rotation) == wanted)
      sameSize.push_back({mode->id, refreshHz(*mode), i < target.output->num_preferred});
  }
  std::optional<double> currentRefresh;
  if (const xcb_randr_mode_info_t* current = findModeInfo(target.resources, target.crtc->mode))
    currentRefresh = refreshHz(*current);
  const auto chosen = chooseMode(sameSize, currentRefresh);
  if (!chosen) return std::nullopt;
  return static_cast<xcb_randr_mode_t>(*chosen);
}

// The smallest screen holding every lit CRTC once the target shows a mode of the wanted size;
// nothing if the server allows no screen that large.
std::optional<ScreenSize> screenSizeAfter(xcb_connection_t* connection, xcb_window_t root,
                                          const Target& target, ScreenSize wanted) {
  // All asked at once: a server may have a dozen CRTCs, and this runs inside the switch's grab.
  const auto rangeAsked = xcb_randr_get_screen_size_range(connection, root);
  std::vector<xcb_randr_get_crtc_info_cookie_t> othersAsked;
  for (const xcb_randr_crtc_t id : target.resources.crtcs)
    if (id != target.output->crtc)
      othersAsked.push_back(
          xcb_randr_get_crtc_info(connection, id, target.resources.configTimestamp));
  const auto range = collect(connection, xcb_randr_get_screen_size_range_reply, rangeAsked);
  int right = target.crtc->x + wanted.width;
  int bottom = target.crtc->y + wanted.height;
  for (const xcb_randr_get_crtc_info_cookie_t asked : othersAsked) {
    const CrtcInfo other = collect(connection, xcb_randr_get_crtc_info_reply, asked);
    if (!other || other->mode == XCB_NONE) continue;
    right = std::max(right, other->x + int(other->width));
    bottom = std::max(bottom, other->y + int(other->height));
  }
  if (!range || right > range->max_width || bottom > range->max_height) return std::nullopt;
  return ScreenSize{static_cast<std::uint16_t>(std::max(right, int(range->min_width))),
                    static_cast<std::uint16_t>(std::max(bottom, int(range->min_height)))};
}

std::optional<ScreenSize> rootSize(xcb_connection_t* connection, xcb_window_t root) {
  const auto geometry = ask(connection, xcb_get_geometry, xcb_get_geometry_reply, root);
  if (!geometry) return std::nullopt;
  return ScreenSize{geometry->width, geometry->height};
}

ScreenSize largerOfEach(ScreenSize a, ScreenSize b) {
  return {std::max(a.width, b.width), std::max(a.height, b.height)};
}

bool hasRandr12(Display* display, bool* hasRandr13) {
  xcb_connection_t* connection = XGetXCBConnection(display);
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_randr_id);
  if (!extension || !extension->present) return false;
  const auto version = ask(connection, xcb_randr_query_version, xcb_randr_query_version_reply,
                           XCB_RANDR_MAJOR_VERSION, XCB_RANDR_MINOR_VERSION);
  if (!version) return false;
  const auto major = version->major_version;
  const auto minor = version->minor_version;
  *hasRandr13 = major > 1 || minor >= 3;
  return major > 1 || (major == 1 && minor >= 2);
}

ScreenSize savedScreenSize(const SavedScreenConfiguration& saved) {
  return {static_cast<std::uint16_t>(saved.screenWidth),
          static_cast<std::uint16_t>(saved.screenHeight)};
}

void sendScreenSize(xcb_connection_t* connection, xcb_window_t root, ScreenSize size, int widthMm,
                    int heightMm) {
  xcb_randr_set_screen_size(connection, root, size.width, size.height, std::uint32_t(widthMm),
                            std::uint32_t(heightMm));
}

// False where the server did not take it (the mode removed, say).
bool setCrtcConfig(xcb_connection_t* connection, const Resources& resources, xcb_randr_crtc_t crtc,
                   int x, int y, xcb_randr_mode_t mode, std::uint16_t rotation,
                   std::span<const xcb_randr_output_t> outputs) {
  const auto reply =
      ask(connection, xcb_randr_set_crtc_config, xcb_randr_set_crtc_config_reply, crtc,
          xcb_timestamp_t(XCB_CURRENT_TIME), resources.configTimestamp, std::int16_t(x),
          std::int16_t(y), mode, rotation, std::uint32_t(outputs.size()), outputs.data());
  return reply && reply->status == XCB_RANDR_SET_CONFIG_SUCCESS;
}

// Whether the saved CRTC and screen size are what the server shows now.
bool inForce(xcb_connection_t* connection, xcb_window_t root, bool hasRandr13,
             const SavedScreenConfiguration& saved) {
  const std::optional<Resources> resources = screenResources(connection, root, hasRandr13);
  if (!resources) return false;
  const CrtcInfo crtc = crtcInfo(connection, *resources, xcb_randr_crtc_t(saved.crtc));
  if (!crtc || crtc->mode != saved.mode || crtc->x != saved.x || crtc->y != saved.y ||
      crtc->rotation != saved.rotation)
    return false;
  const auto outputs = crtcOutputs(*crtc);
  if (!std::equal(outputs.begin(), outputs.end(), saved.outputs.begin(), saved.outputs.end()))
    return false;
  return rootSize(connection, root) == savedScreenSize(saved);
}

// Puts the saved configuration back; the caller grabs the server and ignores errors. False when
// the server refused the CRTC's configuration (its mode removed, say).
bool applyConfiguration(Display* display, bool hasRandr13, const SavedScreenConfiguration& saved) {
  xcb_connection_t* connection = XGetXCBConnection(display);
  const xcb_window_t root = DefaultRootWindow(display);
  const std::optional<Resources> resources = screenResources(connection, root, hasRandr13);
  const auto before = rootSize(connection, root);
  if (!resources || !before) return false;
  // Sizes on the way keep the saved screen's density.
  auto setSizeOnTheWay = [&](ScreenSize size) {
    auto millimetres = [](int pixels, int savedMm, int savedPixels) {
      return std::max(1, static_cast<int>(std::lround(double(pixels) * savedMm / savedPixels)));
    };
    sendScreenSize(connection, root, size,
                   millimetres(size.width, saved.screenWidthMm, saved.screenWidth),
                   millimetres(size.height, saved.screenHeightMm, saved.screenHeight));
  };
  const ScreenSize after = savedScreenSize(saved);
  // As when switching: the CRTC must lie inside the screen at every step.
  const ScreenSize meanwhile = largerOfEach(*before, after);
  if (meanwhile != *before) setSizeOnTheWay(meanwhile);
  const std::vector<xcb_randr_output_t> outputs(saved.outputs.begin(), saved.outputs.end());
  if (!setCrtcConfig(connection, *resources, xcb_randr_crtc_t(saved.crtc), saved.x, saved.y,
                     xcb_randr_mode_t(saved.mode), saved.rotation, outputs)) {
    if (meanwhile != *before) setSizeOnTheWay(*before);
    return false;
  }
  // The saved millimetres exactly, whatever the sizes on the way were.
  sendScreenSize(connection, root, after, saved.screenWidthMm, saved.screenHeightMm);
  return true;
}

}  // namespace

bool restoreScreenConfiguration(Display* display, const SavedScreenConfiguration& saved) {
  bool hasRandr13 = false;
  if (!hasRandr12(display, &hasRandr13)) return false;
  IgnoredXErrors ignored(display);
  ServerGrab grab(display);
  return inForce(XGetXCBConnection(display), DefaultRootWindow(display), hasRandr13, saved) ||
         applyConfiguration(display, hasRandr13, saved);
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
  xcb_connection_t* connection = XGetXCBConnection(display_);
  const xcb_window_t root = DefaultRootWindow(display_);
  if (const auto target = findTarget(connection, root, hasRandr13_))
    return ScreenSize{target->crtc->width, target->crtc->height};
  return rootSize(connection, root);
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
      HUMIDITY_LAB_NAME);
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
  xcb_connection_t* connection = XGetXCBConnection(display_);
  const xcb_window_t root = DefaultRootWindow(display_);
  const auto target = findTarget(connection, root, hasRandr13_);
  const auto screen = rootSize(connection, root);
  if (!target || !screen) return std::nullopt;
  const xcb_randr_get_crtc_info_reply_t& crtc = *target->crtc;
  SavedScreenConfiguration saved;
  saved.crtc = target->output->crtc;
  saved.mode = crtc.mode;
  saved.x = crtc.x;
  saved.y = crtc.y;
  saved.rotation = crtc.rotation;
  const auto outputs = crtcOutputs(crtc);
  saved.outputs.assign(outputs.begin(), outputs.end());
  saved.screenWidth = screen->width;
  saved.screenHeight = screen->height;
  saved.screenWidthMm =
      std::max(1, static_cast<int>(std::lround(screen->width * millimetresPerPixelX_)));
  saved.screenHeightMm =
      std::max(1, static_cast<int>(std::lround(screen->height * millimetresPerPixelY_)));
  saved.footprint = {crtc.width, crtc.height};
  return saved;
}

void XRandrScreenMode::switchTo(ScreenSize wanted) {
  xcb_connection_t* connection = XGetXCBConnection(display_);
  const xcb_window_t root = DefaultRootWindow(display_);
  const auto target = findTarget(connection, root, hasRandr13_);
  if (!target) return;
  const auto mode = chooseTargetMode(*target, wanted);
  if (!mode) return;
  const auto before = rootSize(connection, root);
  const auto after = screenSizeAfter(connection, root, *target, wanted);
  if (!before || !after) return;

  // A CRTC must lie inside the screen at every step: grow first, shrink last.
  const ScreenSize meanwhile = largerOfEach(*before, *after);
  if (meanwhile != *before) setScreenSize(meanwhile);
  const xcb_randr_get_crtc_info_reply_t& crtc = *target->crtc;
  const bool switched = setCrtcConfig(connection, target->resources, target->output->crtc, crtc.x,
                                      crtc.y, *mode, crtc.rotation, crtcOutputs(crtc));
  const ScreenSize settled = switched ? *after : *before;
  if (settled != meanwhile) setScreenSize(settled);
}

void XRandrScreenMode::setScreenSize(ScreenSize size) {
  auto millimetres = [](std::uint16_t pixels, double perPixel) {
    return std::max(1, static_cast<int>(std::lround(pixels * perPixel)));
  };
  sendScreenSize(XGetXCBConnection(display_), DefaultRootWindow(display_), size,
                 millimetres(size.width, millimetresPerPixelX_),
                 millimetres(size.height, millimetresPerPixelY_));
}
