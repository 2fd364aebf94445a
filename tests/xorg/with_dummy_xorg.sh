#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: with_dummy_xorg.sh COMMAND [ARGUMENT...]
# Runs the command with DISPLAY (and DUMMY_XORG_DISPLAY) naming a throwaway dummy X server,
# stops the server afterwards and exits with the command's status.
set -u
. "$(dirname "$0")/dummy_xorg.sh"
trap dummy_xorg_stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
[ $# -ge 1 ] || { echo "usage: $0 COMMAND [ARGUMENT...]" >&2; exit 2; }
dummy_xorg_start || exit 1
"$@"
