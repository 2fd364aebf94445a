#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: run_orca_tests.sh HUMIDITY_LAB [LAYOUT]
# Runs orca_lab.py: the program with the Orca screen reader on a throwaway dummy X server (its
# default screen, or the dummy.conf layout named) under openbox, inside a private session bus
# with the AT-SPI registry, and speech-dispatcher playing to libao's null driver. Everything of
# the run (home, settings, runtime folder, speech socket) is its own, so several runs can share
# a machine. Needs orca, speech-dispatcher, speech-dispatcher-audio-plugins, libao4, openbox,
# at-spi2-core, dbus-daemon, dconf-service, dconf-gsettings-backend, libglib2.0-bin, xdotool.
set -u
. "$(dirname "$0")/dummy_xorg.sh"
trap dummy_xorg_stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

app=${1:-}
layout=${2:-}
[ -x "$app" ] || { echo "usage: $0 HUMIDITY_LAB [LAYOUT]" >&2; exit 2; }
for tool in openbox speech-dispatcher gsettings dbus-run-session xdotool; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
/usr/bin/python3 -c 'import orca.orca_platform, pyatspi' 2>/dev/null ||
  { echo "needs Orca and pyatspi (Debian: orca, python3-pyatspi)" >&2; exit 1; }
dummy_xorg_start "$layout" || exit 1

# A home of the run's own, removed with the server's folder: Orca's and dconf's settings,
# speech-dispatcher's configuration and libao's.
home=$dummy_xorg_dir/home
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
  XDG_CACHE_HOME=$home/.cache XDG_STATE_HOME=$home/.local/state
mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" || exit 1
# No sound card here: a synthesizer that cannot play would block speech-dispatcher, and Orca's
# main thread with it.
echo 'AudioOutputMethod "libao"' >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf"
echo 'default_driver=null' >"$home/.libao"
# Orca's own messages and role names in English whatever the machine's language, as the checks
# expect; the program's texts are Russian in any case.
export LANG=C.UTF-8 LC_ALL=C.UTF-8 LANGUAGE=
unset AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS QT_LINUX_ACCESSIBILITY_ALWAYS_ON

dbus-run-session -- /usr/bin/python3 "$dummy_xorg_here/orca_lab.py" "$app" "$dummy_xorg_dir" \
  2> >(grep -v '^dbus-daemon\[' >&2)
