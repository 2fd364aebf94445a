#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Usage: atspi_weston.py HUMIDITY_LAB

The program as a Wayland client of the compositor named by $WAYLAND_DISPLAY, read through the
AT-SPI registry of the session bus this runs in. A compositor without a keyboard takes no keys,
so the pupil's presses go through the buttons' AT-SPI actions, as a screen reader's "press"
does. Checks what a screen reader is told there: the keys in the window's description, each page
named when shown and its shown and visible states told, the measurement's announcements, the
table's empty cells and a verdict that names the wrong answers."""

import os
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

KEYS = ("На странице задания: F5 — измерить, F6 — проверить, F7 — завершить, "
        "F8 — показания термометров.")
READINGS = re.compile(r"^Сухой термометр: (\d+) °C\. Влажный термометр: (\d+) °C\. Результаты "
                      r"измерений и вычислений занесите в таблицу\. Проверить — F6\.$")


class Failure(Exception):
    pass


heard = []  # (event type, source role, source name, detail1)


def hear(event):
    heard.append((event.type, event.source.getRoleName(), event.source.name, event.detail1))


def wait_for(what, probe, seconds=20):
    deadline = time.monotonic() + seconds
    while True:
        while GLib.MainContext.default().iteration(False):
            pass
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.05)


def walk(node):
    yield node
    if node.getRoleName() == "table":
        return
    for child in node:
        if child is not None:
            yield from walk(child)


def find(application, role, name):
    for node in walk(application):
        if node.getRoleName() == role and node.name == name:
            return node
    raise Failure(f"no {role} named {name!r}")


def press(button):
    actions = button.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    actions.doAction(names.index("Press"))


def announced(text):
    return ("object:state-changed:showing", "notification", text, 1) in heard


def run(application):
    frame = next(node for node in application if node.getRoleName() == "frame")
    if frame.description != KEYS:
        raise Failure(f"the window's description is {frame.description!r}")
    print("PASS: the window tells the keys")

    heard.clear()
    press(find(application, "push button", "ход работы"))
    wait_for("«ход работы» named", lambda: announced("Страница «Ход работы»"))
    for kind in ("object:state-changed:showing", "object:state-changed:visible"):
        for role, name, shown in (("panel", "Ход работы", 1), ("label", "Цель работы", 1),
                                  ("panel", "Лабораторная работа", 0)):
            wait_for(f"{kind} {shown} for {name!r}", lambda: (kind, role, name, shown) in heard)
    print("PASS: the procedure page named, its states told")

    press(find(application, "push button", "задание"))
    wait_for("«задание» named", lambda: announced("Страница «Определение влажности воздуха»"))
    table = next(node for node in walk(application) if node.getRoleName() == "table")
    cell = table.queryTable().getAccessibleAt(2, 0)
    if cell.name != "пусто":
        raise Failure(f"the empty cell of 18 °C says {cell.name!r}")
    print("PASS: the task page named; an empty cell says so")

    heard.clear()
    press(find(application, "push button", "измерить"))
    wait_for("the columns announced moving", lambda: announced("Столбики термометров движутся."))
    wait_for("the readings and the prompt announced", lambda: any(
        event[:2] == ("object:state-changed:showing", "notification") and READINGS.match(event[2])
        for event in heard), seconds=15)
    print("PASS: the measurement announced")

    check = find(application, "push button", "проверить")
    wait_for("«проверить»", lambda: check.getState().contains(pyatspi.STATE_SENSITIVE))
    press(check)
    wait_for("the verdict", lambda: announced(
        "Ни один из 4 ответов не верен. Неверно: показания сухого термометра, показания "
        "влажного термометра, разность показаний, относительная влажность."))
    print("PASS: the verdict names the wrong answers")


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    desktop = pyatspi.Registry.getDesktop(0)
    pyatspi.Registry.registerEventListener(hear, "object:state-changed:showing",
                                           "object:state-changed:visible")
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    program = subprocess.Popen([sys.argv[1]], env=environment)
    try:
        application = wait_for("the program on the AT-SPI bus", lambda: next(
            (a for a in desktop if a is not None and a.get_process_id() == program.pid), None))
        wait_for("the window", lambda: any(n.getRoleName() == "frame" for n in application))
        run(application)
        return 0
    except Failure as failure:
        print("FAIL:", failure)
        return 1
    finally:
        program.terminate()
        try:
            program.wait(timeout=20)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()


if __name__ == "__main__":
    sys.exit(main())
