#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Usage: start_orca.py PREFS_DIR DEBUG_LOG SPEECH_LOG

Starts the Orca screen reader as its own launcher does, with its settings in PREFS_DIR, but
without the launcher's look for other Orcas of the same user anywhere on the machine (several
test runs share one machine, each with its own session bus). Orca's debug log goes to DEBUG_LOG
and every line it speaks to SPEECH_LOG, both written line by line as they come, so a test can
follow what Orca says while it runs."""

import logging
import sys


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    prefs, debug_log, speech_log = sys.argv[1:]

    from orca import debug
    debug.debugLevel = debug.LEVEL_INFO
    debug.eventDebugLevel = debug.LEVEL_OFF
    # Orca writes its log without flushing; a line-buffered file is on disk line by line.
    debug.debugFile = open(debug_log, "w", buffering=1, encoding="utf-8")

    # Orca logs each utterance to its "speech" log as well; a file handler flushes every record.
    handler = logging.FileHandler(speech_log, encoding="utf-8")
    handler.setFormatter(logging.Formatter("%(message)s"))
    logging.getLogger("speech").addHandler(handler)

    from orca import orca
    manager = orca.getSettingsManager()
    # No braille display here: Orca would try to reach one before each thing it says.
    manager.activate(prefs, {"enableBraille": False})
    sys.path.insert(0, manager.getPrefsDir())
    return orca.main()


if __name__ == "__main__":
    sys.exit(main())
