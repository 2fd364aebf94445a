# SPDX-License-Identifier: GPL-3.0-or-later
# Set-up and everyday commands on Debian 12. `make run` and `make test` install what is missing.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

# qt6-translations-l10n: Qt's own texts (context menus) in Russian, checked by the tests too.
BUILD_PACKAGES := cmake make g++ pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev \
  libjpeg62-turbo-dev libx11-dev libxrandr-dev fonts-liberation2 qt6-translations-l10n
# The real X server the integration tests and screenshots run on, and the tools that drive it.
XORG_PACKAGES := xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils x11-utils xdotool \
  imagemagick xauth

.PHONY: run test screenshots build deps-build deps-xorg clean

run: deps-build build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display here to show the window on; 'make screenshots' draws the pages on a virtual X server."; \
	  exit 1; \
	fi
	./$(BUILD_DIR)/app/humidity-lab

test: deps-build deps-xorg build
	cd $(BUILD_DIR) && ctest --output-on-failure -j$(JOBS)

screenshots: deps-build deps-xorg build
	tests/screenshots.sh $(BUILD_DIR)/app/humidity-lab $(BUILD_DIR)/screenshots

build:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR) -j$(JOBS)

deps-build:
	@tools/install-packages $(BUILD_PACKAGES)

deps-xorg:
	@tools/install-packages $(XORG_PACKAGES)

clean:
	rm -rf $(BUILD_DIR)
