# SPDX-License-Identifier: GPL-3.0-or-later
# Set-up and everyday commands on Debian 12. `make run` and `make test` install what is missing.
BUILD_DIR ?= build
SANITIZE_BUILD_DIR ?= build-sanitize
JOBS ?= $(shell nproc)
BENCH_RUNS ?= 8
BENCH_INSTRUCTION_RUNS ?= 3

# qt6-translations-l10n: Qt's own texts (context menus) in Russian, checked by the tests too.
# qt6-wayland: the program runs natively in a Wayland session.
# libxcb-randr0-dev: the screen mode, through the XCB libraries Qt loads anyway; libxrandr-dev:
# the tests' own view of the screen.
BUILD_PACKAGES := cmake make g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev \
  libjpeg62-turbo-dev libx11-dev libx11-xcb-dev libxcb1-dev libxcb-randr0-dev libxrandr-dev \
  libfontconfig-dev fonts-liberation2 qt6-translations-l10n qt6-wayland
# The validators the install-tree test runs on the menu entry and the software-centre data.
TEST_PACKAGES := desktop-file-utils appstream file
# The real X server the integration tests and screenshots run on, and the tools that drive it.
# The screen-reader check adds a private session bus with the AT-SPI registry, read through
# pyatspi by the system's Python, and setxkbmap for the Russian layout. The window's frame is
# checked under two window managers, openbox and xfwm4, and its looks under two dark desktop
# themes: qt6ct's and Qt's GTK theme (GTK carries Adwaita and its dark variant itself).
XORG_PACKAGES := xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils x11-utils xdotool procps \
  imagemagick xauth dbus-daemon at-spi2-core python3-pyatspi x11-xkb-utils openbox xfwm4 \
  qt6ct qt6-gtk-platformtheme
# The Orca screen reader itself, speaking through speech-dispatcher to libao's null output, with
# the settings service it keeps its desktop settings in.
SCREEN_READER_PACKAGES := orca speech-dispatcher speech-dispatcher-audio-plugins libao4 \
  dconf-service dconf-gsettings-backend libglib2.0-bin
# `make bench`: the start-up timer sees frames through XDamage; callgrind counts instructions.
BENCH_PACKAGES := libxdamage-dev valgrind
# The Wayland compositor the program is tried under, headless, with a private session bus.
WAYLAND_PACKAGES := weston qt6-wayland dbus-daemon

# `make package`: the Debian package, built as a packager would (release, no tests), and checked.
PACKAGE_PACKAGES := dpkg-dev fakeroot file lintian devscripts
PACKAGE_DIR ?= build-package

.PHONY: run test test-sanitize bench bench-instructions screenshots build program package deps-build \
  deps-test deps-xorg deps-wayland deps-screen-reader deps-bench deps-package clean

run: deps-build program
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display here to show the window on; 'make screenshots' draws the pages on a virtual X server."; \
	  exit 1; \
	fi
	./$(BUILD_DIR)/app/humidity-lab

test: deps-build deps-test deps-xorg deps-wayland deps-screen-reader build
	cd $(BUILD_DIR) && ctest --output-on-failure -j$(JOBS)

# The same tests on a build with AddressSanitizer (leak checking on) and UndefinedBehaviorSanitizer.
test-sanitize: deps-build deps-test deps-xorg deps-wayland deps-screen-reader
	cmake -S . -B $(SANITIZE_BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DHUMIDITY_SANITIZE=address,undefined
	cmake --build $(SANITIZE_BUILD_DIR) -j$(JOBS)
	cd $(SANITIZE_BUILD_DIR) && ctest --output-on-failure -j$(JOBS)

# The figures against a bare Qt window and an Xlib window on dummy X servers; BENCH_RUNS
# interleaved rounds (default 8).
bench: deps-build deps-xorg deps-bench build
	bench/probe.sh $(BUILD_DIR) $(BENCH_RUNS)

# Instructions from the start to 1.5 s after the map, and per column step, under callgrind:
# repeatable whatever the machine's load. BENCH_INSTRUCTION_RUNS rounds (default 3).
bench-instructions: deps-build deps-xorg deps-bench build
	bench/instructions.sh $(BUILD_DIR) $(BENCH_INSTRUCTION_RUNS)

screenshots: deps-build deps-xorg build
	tests/screenshots.sh $(BUILD_DIR)/app/humidity-lab $(BUILD_DIR)/screenshots

build:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR) -j$(JOBS)

# The program alone, without the tests.
program:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR) -j$(JOBS) --target humidity-lab

package: deps-build deps-package
	cmake -S . -B $(PACKAGE_DIR) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DCMAKE_INSTALL_PREFIX=/usr
	cmake --build $(PACKAGE_DIR) -j$(JOBS)
	cd $(PACKAGE_DIR) && cpack -G DEB
	tools/check-package $(PACKAGE_DIR)/humidity-lab_*.deb

deps-build:
	@tools/install-packages $(BUILD_PACKAGES)

deps-test:
	@tools/install-packages $(TEST_PACKAGES)

deps-package:
	@tools/install-packages $(PACKAGE_PACKAGES)

deps-xorg:
	@tools/install-packages $(XORG_PACKAGES)

deps-bench:
	@tools/install-packages $(BENCH_PACKAGES)

deps-wayland:
	@tools/install-packages $(WAYLAND_PACKAGES)

deps-screen-reader:
	@tools/install-packages $(SCREEN_READER_PACKAGES)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_BUILD_DIR) $(PACKAGE_DIR)
