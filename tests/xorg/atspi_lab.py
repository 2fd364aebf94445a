#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Usage: atspi_lab.py [--no-window-manager] HUMIDITY_LAB

Runs the program on the X server of $DISPLAY with its accessibility tree on the session bus's
AT-SPI registry, reads what a screen reader reads, and does two whole experiments with the
keyboard alone (xdotool), the first in the Latin and the second in the Russian layout: the
readings come from the psychrometer's description and the humidity from the table's cell, as a
pupil who cannot see the screen would take them. Every cell of the table lies within the table
on the screen. Under a window manager the window is given the keyboard; with
--no-window-manager nothing activates it, and the keys go to it because the pointer is over it."""

import os
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

READINGS = re.compile(r"^Сухой термометр: (\d+) °C\. Влажный термометр: (\d+) °C\.$")
AT_REST = "Сухой термометр: 24 °C. Влажный термометр: 24 °C."
FIELDS = (
    "Показания сухого термометра, °C",
    "Показания влажного термометра, °C",
    "Разность показаний сухого и влажного термометров, °C",
    "Относительная влажность, %",
)


class Failure(Exception):
    pass


# What assistive technology was told, as (event type, source role, source name, detail1).
heard = []


def hear(event):
    source = event.source
    heard.append((event.type, source.getRoleName(), source.name, event.detail1))


def last(kind, name, detail=None):
    """Where the last event of this kind from the control named so was heard; -1 if none."""
    found = [i for i, event in enumerate(heard) if event[0] == kind and event[2] == name
             and (detail is None or event[3] == detail)]
    return found[-1] if found else -1


def listen():
    # Events arrive only while the client's main loop runs; run it between probes.
    while GLib.MainContext.default().iteration(False):
        pass


def wait_for(what, probe, seconds=20):
    deadline = time.monotonic() + seconds
    while True:
        listen()
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.1)


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "60", *names], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "60", text], check=True)


def fresh(node):
    # The client library caches names and states; read them as they are now.
    node.clear_cache()
    return node


def has(node, state):
    return fresh(node).getState().contains(state)


def walk(node):
    yield node
    if node.getRoleName() == "table":
        return  # its cells are read through the table
    for child in node:
        if child is not None:
            yield from walk(child)


class Lab:
    def __init__(self, application):
        self.tree = list(walk(application))

    def find(self, role, name):
        for node in self.tree:
            if node.getRoleName() == role and node.name == name:
                return node
        raise Failure(f"no {role} named {name!r}; the tree has: "
                      + "; ".join(f"{n.getRoleName()} {n.name!r}" for n in self.tree))

    def one(self, role):
        found = [node for node in self.tree if node.getRoleName() == role]
        if len(found) != 1:
            raise Failure(f"{len(found)} nodes of role {role}")
        return found[0]

    def focused(self):
        return [node.name for node in self.tree if has(node, pyatspi.STATE_FOCUSED)]


def check(condition, message):
    if not condition:
        raise Failure(message)


def read_tree(lab):
    fields = [lab.find("text", name) for name in FIELDS]
    for field in fields:
        check(not has(field, pyatspi.STATE_SHOWING), f"{field.name!r} shows on the title page")
        check(not has(field, pyatspi.STATE_SENSITIVE), f"{field.name!r} is enabled at start")
    check(has(lab.find("panel", "Лабораторная работа"), pyatspi.STATE_SHOWING),
          "the title page is not showing")
    check(not has(lab.find("panel", "Определение влажности воздуха"), pyatspi.STATE_SHOWING),
          "the task page shows on the title page")
    psychrometer = lab.find("image", "Психрометр")
    check(fresh(psychrometer).description == AT_REST,
          f"psychrometer says {psychrometer.description!r}")
    table = lab.one("table").queryTable()
    check((table.nRows, table.nColumns) == (9, 11), f"table is {table.nRows} x {table.nColumns}")
    check(table.getAccessibleAt(0, 0).name == "94", "table cell 16 °C, 0,5 is not 94")
    check(table.getAccessibleAt(2, 0).name == "пусто", "table cell 18 °C, 0,5 does not say empty")
    check(table.getColumnHeader(0).name == "0,5", "first column heading is not 0,5")
    check(table.getRowHeader(8).name == "24 °C", "last row heading is not 24 °C")
    for caption, key in (("измерить", "F5"), ("проверить", "F6"), ("завершить", "F7")):
        button = lab.find("push button", caption)
        binding = button.queryAction().getKeyBinding(0)
        check(binding == key, f"{caption!r} has the key {binding!r}")
    print("PASS: the tree names the fields, describes the psychrometer and reads the table")


def extents(node):
    box = fresh(node).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def cells_on_the_table(lab):
    table_node = lab.one("table")
    tx, ty, tw, th = extents(table_node)
    table = table_node.queryTable()
    for row in range(table.nRows):
        for column in range(table.nColumns):
            x, y, w, h = extents(table.getAccessibleAt(row, column))
            check(w > 0 and h > 0 and tx <= x and x + w <= tx + tw and ty <= y and y + h <= ty + th,
                  f"cell {row}, {column} is at {x},{y} {w}x{h}, off the table at {tx},{ty} {tw}x{th}")
    print(f"PASS: the table's 99 cells lie within it, at {tx},{ty} {tw}x{th}")


def tab_to(lab, name):
    for _ in range(12):
        if name in lab.focused():
            return
        keys("Tab")
        time.sleep(0.1)
    raise Failure(f"Tab never reached {name!r}; the focus is on {lab.focused()}")


def experiment(lab, layout):
    subprocess.run(["setxkbmap", layout], check=True)
    query = subprocess.run(["setxkbmap", "-query"], capture_output=True, text=True).stdout
    check(re.search(rf"^layout:\s+{layout}$", query, re.M), f"the layout is not {layout}: {query}")
    psychrometer = lab.find("image", "Психрометр")
    table = lab.one("table").queryTable()
    fields = [lab.find("text", name) for name in FIELDS]
    measure, check_button, finish = (lab.find("push button", caption)
                                     for caption in ("измерить", "проверить", "завершить"))
    notification = lab.one("notification")

    heard.clear()
    keys("F5")
    readings = wait_for("the columns to come to rest",
                        lambda: READINGS.match(fresh(psychrometer).description))
    wait_for("the psychrometer to tell that its columns move and then rest", lambda: [
        event for event in heard
        if event[:3] == ("object:property-change:accessible-description", "image", "Психрометр")
    ][1:])
    wait_for("the readings announced with the prompt", lambda: [
        event for event in heard if event[:2] == ("object:state-changed:showing", "notification")
        and event[2].startswith(readings.group(0) + " Результаты измерений") and event[3] == 1])
    dry, wet = int(readings.group(1)), int(readings.group(2))
    difference = dry - wet
    cell = table.getAccessibleAt(dry - 16, 2 * difference - 1)
    check(table.getRowHeader(dry - 16).name == f"{dry} °C", "the row heading is not the reading")
    check(table.getColumnHeader(2 * difference - 1).name == f"{difference},0",
          "the column heading is not the difference")
    humidity = cell.name
    answers = (str(dry), str(wet), str(difference), humidity)

    wait_for("the answer fields", lambda: has(fields[0], pyatspi.STATE_SENSITIVE))
    heard.clear()
    tab_to(lab, FIELDS[0])
    # The field's caret is told after its focus, not only before it: a screen reader that meets
    # the caret of a field it does not know yet takes it for the focus and names nothing.
    wait_for("the field's caret after its focus", lambda: last(
        "object:state-changed:focused", FIELDS[0], 1) < last("object:text-caret-moved", FIELDS[0]))
    for i, answer in enumerate(answers):
        type_text(answer)
        if i + 1 < len(answers):
            keys("Tab")
    wait_for("the typed answers", lambda: fresh(fields[3]).queryText().getText(0, -1) == humidity)
    wait_for("«проверить»", lambda: has(check_button, pyatspi.STATE_SENSITIVE))
    check(FIELDS[3] in lab.focused(), "typing moved the focus away from the fields")
    keys("F6")
    wait_for("the verdicts", lambda: all(fresh(f).description == "верно" for f in fields))
    verdict = "Все ответы верны. Завершить опыт — F7."
    check(fresh(notification).name == verdict, f"the check announced {notification.name!r}")
    wait_for("the verdict announced", lambda: ("object:state-changed:showing", "notification",
                                               verdict, 1) in heard)
    wait_for("«завершить»", lambda: has(finish, pyatspi.STATE_SENSITIVE))
    keys("F7")
    wait_for("the finished experiment", lambda: not has(fields[0], pyatspi.STATE_SENSITIVE))
    check(all(fresh(f).description == "" for f in fields), "verdicts stay after finishing")
    check(fresh(psychrometer).description == AT_REST, "the columns are not back at rest")
    check(has(measure, pyatspi.STATE_SENSITIVE), "«измерить» is not offered again")
    print(f"PASS: {layout} layout, keyboard only: {dry} and {wet} °C, {humidity} %, all four right")


def main():
    arguments = sys.argv[1:]
    no_window_manager = arguments[:1] == ["--no-window-manager"]
    if no_window_manager:
        arguments = arguments[1:]
    if len(arguments) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    # The registry must be up before the program looks for it.
    desktop = pyatspi.Registry.getDesktop(0)
    pyatspi.Registry.registerEventListener(hear, "object:property-change:accessible-description",
                                           "object:state-changed:showing",
                                           "object:state-changed:visible",
                                           "object:state-changed:focused",
                                           "object:text-caret-moved")
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    program = subprocess.Popen(arguments, env=environment)
    try:
        application = wait_for("the program on the AT-SPI bus", lambda: next(
            (a for a in desktop if a is not None and a.get_process_id() == program.pid), None))
        window = wait_for("the window", lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--pid", str(program.pid)],
            capture_output=True, text=True).stdout.split())[0]
        if no_window_manager:
            # Nothing makes the window active; the keys go where the pointer is.
            geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                                      capture_output=True, text=True, check=True).stdout
            shape = dict(line.split("=") for line in geometry.split())
            subprocess.run(["xdotool", "mousemove",
                            str(int(shape["X"]) + int(shape["WIDTH"]) // 2),
                            str(int(shape["Y"]) + int(shape["HEIGHT"]) // 2)], check=True)
        else:
            subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
        lab = Lab(application)
        wait_for("the focus on «заставка»", lambda: "заставка" in lab.focused())
        read_tree(lab)

        heard.clear()
        keys("Tab", "Tab", "Return")  # «задание»
        task_page = lab.find("panel", "Определение влажности воздуха")
        wait_for("the task page", lambda: has(task_page, pyatspi.STATE_SHOWING))
        # A client that keeps the states it has read hears them change: the page shown and what
        # is on it, down to the table's cells, and the page that was shown before.
        for kind in ("object:state-changed:showing", "object:state-changed:visible"):
            for role, name, shown in (("panel", "Определение влажности воздуха", 1),
                                      ("image", "Психрометр", 1), ("table cell", "94", 1),
                                      ("text", FIELDS[3], 1), ("panel", "Лабораторная работа", 0),
                                      ("image", "Фотография", 0)):
                wait_for(f"{kind} {shown} for {name!r}", lambda: (kind, role, name, shown) in heard)
        wait_for("the page named", lambda: (
            "object:state-changed:showing", "notification",
            "Страница «Определение влажности воздуха»", 1) in heard)
        check(not has(lab.find("panel", "Лабораторная работа"), pyatspi.STATE_SHOWING),
              "the title page still shows")
        check(all(has(lab.find("text", name), pyatspi.STATE_SHOWING) for name in FIELDS),
              "the fields do not show on the task page")
        check(lab.focused() == ["задание"], f"the focus is on {lab.focused()}")
        cells_on_the_table(lab)

        experiment(lab, "us")
        experiment(lab, "ru")

        keys("Escape")  # the disabled field handed the focus to the window: Esc closes
        status = program.wait(timeout=20)
        check(status == 0, f"the program ended with status {status}")
        print("PASS: Esc closed the program")
        return 0
    except Failure as failure:
        print("FAIL:", failure)
        return 1
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()


if __name__ == "__main__":
    sys.exit(main())
