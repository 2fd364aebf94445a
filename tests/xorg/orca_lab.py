#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Usage: orca_lab.py HUMIDITY_LAB WORK_DIR

A blind pupil's whole lab, with the Orca screen reader itself as the judge. On the X server of
$DISPLAY, inside the session bus this runs in, it starts openbox, speech-dispatcher, Orca and
the program, then does an experiment by keyboard alone (xdotool) and takes every answer only
from what Orca speaks: the readings from the announcement, the humidity from the table read line
by line in Orca's flat review. It checks Orca's spoken lines at each step: the keys told at
start, every page readable as soon as it is shown and named when it is, each answer field named
the first time the focus reaches it, the readings heard again by a key, the table's empty cells
keeping their place, the verdict naming the wrong answer, a field's value whole, the prompt and
the end of the experiment spoken. WORK_DIR holds Orca's settings and logs; on a failure the
spoken lines of the run are printed. ORCA_LAB_TRANSCRIPT=FILE keeps them, ORCA_LAB_DEBUG_LOG=FILE
Orca's debug log."""

import os
import re
import shutil
import signal
import subprocess
import sys
import time

ORCA_STARTER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "start_orca.py")

WINDOW = "Лабораторные работы, 8 класс"
FIELDS = (
    "Показания сухого термометра, °C",
    "Показания влажного термометра, °C",
    "Разность показаний сухого и влажного термометров, °C",
    "Относительная влажность, %",
)
PAGES = {
    "заставка": "Лабораторная работа",
    "ход работы": "Ход работы",
    "задание": "Определение влажности воздуха",
    "вопросы": "Контрольные вопросы",
}
PROMPT = "Результаты измерений и вычислений занесите в таблицу"
READINGS = re.compile(r"Сухой термометр: (\d+) °C\. Влажный термометр: (\d+) °C\.")
AT_REST = "Сухой термометр: 24 °C. Влажный термометр: 24 °C."
# The table's whole-degree columns, as printed; the half-degree ones hold their own numbers.
WHOLE_DEGREE_VALUES = {
    16: (89, 78, 68, 57, 48), 17: (89, 79, 69, 59, 49), 18: (90, 79, 70, 60, 51),
    19: (90, 80, 70, 61, 52), 20: (90, 81, 71, 63, 54), 21: (90, 81, 72, 64, 55),
    22: (91, 82, 73, 64, 56), 23: (91, 82, 74, 65, 58), 24: (91, 83, 74, 66, 59),
}
HEADINGS = "0,5 1,0 1,5 2,0 2,5 3,0 3,5 4,0 4,5 5,0 5,5"
EMPTY_CELL = "пусто"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


# One thing Orca said: what it said and whether it was the echo of a key.
class Utterance:
    def __init__(self, text, echo):
        self.text, self.echo = text, echo

    def __repr__(self):
        return ("key " if self.echo else "") + repr(self.text)


SPOKEN = re.compile(r"^SPEECH OUTPUT: '(.*)'( voice=\w+)?$", re.S)
ECHOED = re.compile(r"^SPEECH OUTPUT: '(.*) ' \{.*\}$", re.S)


class Speech:
    """What Orca says, read from its speech log as it grows."""

    def __init__(self, path):
        self.path = path
        self.heard = []
        self._records = []
        self.steps = []  # (index into heard, name of the step)
        self._offset = 0
        self._partial = ""

    def _read(self):
        try:
            with open(self.path, encoding="utf-8") as log:
                log.seek(self._offset)
                chunk = log.read()
                self._offset = log.tell()
        except FileNotFoundError:
            return
        if not chunk:
            return
        records = (self._partial + chunk).split("\n")
        self._partial = records.pop()
        # A record that spans lines (a text with a line break) continues the one before.
        for record in records:
            if record.startswith("SPEECH OUTPUT: ") or not self._records:
                self._records.append(record)
            else:
                self._records[-1] += "\n" + record
        self.heard = [self._parse(record) for record in self._records]

    @staticmethod
    def _parse(record):
        echoed = ECHOED.match(record)
        if echoed:
            return Utterance(echoed.group(1), True)
        spoken = SPOKEN.match(record)
        return Utterance(spoken.group(1) if spoken else record, False)

    def mark(self, step):
        self._read()
        self.steps.append((len(self.heard), step))
        return len(self.heard)

    def since(self, mark):
        self._read()
        return [u for u in self.heard[mark:] if not u.echo]

    def wait_for(self, mark, what, probe, seconds=10):
        """Waits until probe(lines spoken since mark) is true, and returns its value."""
        deadline = time.monotonic() + seconds
        while True:
            value = probe([u.text for u in self.since(mark)])
            if value:
                return value
            if time.monotonic() > deadline:
                raise Failure(f"{what}: Orca said {self.since(mark)}")
            time.sleep(0.05)

    def hear(self, mark, pattern, what, seconds=10):
        """The first match of pattern in a line spoken since mark."""
        expression = re.compile(pattern)
        return self.wait_for(mark, what, lambda lines: next(
            (m for m in map(expression.search, lines) if m), None), seconds)

    def quiet(self, mark, seconds=0.6, limit=10):
        """The lines spoken since mark, once Orca has said nothing more for a while."""
        deadline = time.monotonic() + limit
        count, still = -1, time.monotonic()
        while time.monotonic() < deadline:
            now = len(self.since(mark))
            if now != count:
                count, still = now, time.monotonic()
            elif time.monotonic() - still >= seconds:
                break
            time.sleep(0.05)
        return [u.text for u in self.since(mark)]

    def transcript(self):
        self._read()
        names = dict(self.steps)
        lines = []
        for i, utterance in enumerate(self.heard):
            if i in names:
                lines.append(f"--- {names[i]}")
            lines.append(("    key: " if utterance.echo else "    ") + utterance.text)
        return "\n".join(lines)


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "120", *names], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "120", text], check=True)


class Session:
    """openbox, speech-dispatcher, Orca and the program, each ended by its own process id."""

    def __init__(self, app, work):
        self.app, self.work = app, work
        self.processes = []
        self.speech = Speech(os.path.join(work, "speech.log"))
        self.debug_log = os.path.join(work, "orca-debug.log")

    def start(self, command, name, **options):
        log = open(os.path.join(self.work, name + ".out"), "w")
        process = subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT,
                                   stdin=subprocess.DEVNULL, **options)
        self.processes.append((name, process))
        return process

    def alive(self, name):
        return all(p.poll() is None for n, p in self.processes if n == name)

    def wait(self, what, probe, seconds=20):
        deadline = time.monotonic() + seconds
        while not probe():
            if time.monotonic() > deadline:
                raise Failure("timed out waiting for " + what)
            time.sleep(0.05)

    def up(self):
        subprocess.run(["gsettings", "set", "org.gnome.desktop.interface",
                        "toolkit-accessibility", "true"], check=True)
        subprocess.run(["xprop", "-root", "-remove", "_NET_SUPPORTING_WM_CHECK"], check=True,
                       stderr=subprocess.DEVNULL)
        self.start(["openbox"], "openbox")
        self.wait("openbox", lambda: b"window id" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True).stdout)

        # Single mode: it stays in the foreground, a child of this script, and serves Orca only.
        self.start(["speech-dispatcher", "--run-single", "--timeout", "0",
                    "--log-dir", self.work], "speech-dispatcher")
        socket = os.path.join(os.environ["XDG_RUNTIME_DIR"], "speech-dispatcher",
                              "speechd.sock")
        self.wait("speech-dispatcher's socket", lambda: os.path.exists(socket))

        prefs = os.path.join(self.work, "orca-prefs")
        os.makedirs(prefs, exist_ok=True)
        mark = self.speech.mark("Orca starts")
        self.start(["/usr/bin/python3", ORCA_STARTER, prefs, self.debug_log,
                    self.speech.path], "orca")
        self.speech.hear(mark, r"^Screen reader on\.$", "Orca did not start", seconds=30)

    def launch(self):
        # No QT_LINUX_ACCESSIBILITY_ALWAYS_ON: the program finds the screen reader itself.
        return self.start([self.app], "program")

    def down(self):
        for name, process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()

    def debug_tail(self, lines=60):
        try:
            with open(self.debug_log, encoding="utf-8", errors="replace") as log:
                return "".join(log.readlines()[-lines:])
        except FileNotFoundError:
            return ""


def review(speech, step):
    """Every line of the window in Orca's flat review, top to bottom: Orca+Home goes to the top,
    KP_Page_Up to the next line; "выход", the lowest control of every page, ends it."""
    mark = speech.mark(step)
    keys("Insert+KP_Home")
    lines = [speech.hear(mark, r"(?s)^.+$", step + ": flat review said nothing").group(0)]
    while lines[-1] != "выход":
        check(len(lines) < 60, f"{step}: flat review never reached «выход»: {lines}")
        line_mark = speech.mark(step + ", next line")
        keys("KP_Page_Up")
        lines.append(speech.hear(line_mark, r"(?s)^.+$", step + ": no next line").group(0))
    return lines


def page_change(speech, button, step):
    """Enter on the focused page button: Orca names the page now shown."""
    mark = speech.mark(step)
    keys("Return")
    speech.hear(mark, re.escape(PAGES[button]), f"{step}: the page change was not spoken")


def check_answers(speech, step, verdict, what):
    """F6, as a pupil presses it: «проверить» is offered 1.5 s after the prompt, and until then
    the key says that it is not."""
    for attempt in range(20):
        mark = speech.mark(step)
        keys("F6")
        said = speech.hear(mark, rf"{verdict}|«проверить» сейчас недоступна", what)
        if "недоступна" not in said.group(0):
            return
        time.sleep(0.25)
    raise Failure(f"{step}: «проверить» never became available")


def run(session):
    speech = session.speech
    session.up()

    # 6. The keys, told at start in what Orca reads of the window.
    mark = speech.mark("the program starts")
    session.launch()
    speech.hear(mark, r"^заставка push button", "the focus on «заставка» was not spoken", 30)
    start = " ".join(speech.quiet(mark))
    check(WINDOW in start, f"the window's title was not spoken: {start!r}")
    for key, what in (("F5", "измерить"), ("F6", "проверить"), ("F7", "завершить"),
                      ("F8", "показания")):
        check(re.search(rf"{key}\W+{what}", start), f"{key} ({what}) was not told at start")
    print("PASS: the keys told at start")

    # 1. Flat review of the title page first, so that Orca knows every page's state; then each
    # other page must be named when shown and read whole at once.
    lines = review(speech, "flat review of the title page")
    check("Фотография" in lines, f"the title page reads {lines}")
    check("Ход работы" not in lines, f"the procedure page shows on the title page: {lines}")

    mark = speech.mark("Tab to «ход работы»")
    keys("Tab")
    speech.hear(mark, r"^ход работы push button", "Tab to «ход работы» was not spoken")
    page_change(speech, "ход работы", "Enter on «ход работы»")
    lines = review(speech, "flat review of the procedure page")
    for text in ("Ход работы", "Цель работы", "Научиться определять влажность воздуха.",
                 "С помощью психометрической таблицы определите относительную влажность "
                 "воздуха."):
        check(text in lines, f"the procedure page lacks {text!r}: {lines}")
    check("Лабораторная работа" not in lines, f"the title page still shows: {lines}")

    mark = speech.mark("Tab, Tab to «вопросы»")
    keys("Tab", "Tab")
    speech.hear(mark, r"^вопросы push button", "Tab to «вопросы» was not spoken")
    page_change(speech, "вопросы", "Enter on «вопросы»")
    lines = review(speech, "flat review of the questions page")
    # The questions are one label, read as one line.
    check(any(line.startswith("1.  Какой воздух в вашем классе: сухой или влажный?") and
              "4.  Как изменяется относительная влажность воздуха" in line for line in lines),
          f"the questions page lacks its questions: {lines}")
    check("Ход работы" not in lines, f"the procedure page still shows: {lines}")

    mark = speech.mark("Shift+Tab to «задание»")
    keys("shift+Tab")
    speech.hear(mark, r"^задание push button", "Shift+Tab to «задание» was not spoken")
    page_change(speech, "задание", "Enter on «задание»")
    print("PASS: every page named when shown and read at once")

    # 4. The table by lines: every row has all eleven cells, an empty one said as empty. Flat
    # review orders its lines by height on the screen alone, and the page buttons beside the
    # table's lower rows stand at those rows' heights: they come between the rows, and one whose
    # middle is a row's middle («вопросы», 24 °C) is read at the end of that row.
    lines = review(speech, "flat review of the task page")
    check(HEADINGS in lines, f"no line of the table's headings: {lines}")
    rows = {}
    for line in lines[lines.index(HEADINGS) + 1:]:
        if line in PAGES:
            continue
        found = re.match(r"^(\d+) °C (.*)$", line)
        if not found:
            break
        cells = found.group(2)
        for button in PAGES:
            cells = cells.removesuffix(" " + button)
        rows[int(found.group(1))] = cells.split(" ")
    check(sorted(rows) == list(range(16, 25)), f"the table's rows are {sorted(rows)}: {lines}")
    for degrees, cells in rows.items():
        check(len(cells) == 11, f"the {degrees} °C row has {len(cells)} cells: {cells}")
        check([int(cells[i]) for i in range(1, 11, 2)] == list(WHOLE_DEGREE_VALUES[degrees]),
              f"the {degrees} °C row reads {cells}")
        check(cells[0] == ("94" if degrees == 16 else "95" if degrees == 17 else EMPTY_CELL),
              f"the {degrees} °C row starts with {cells[0]!r}")
    print("PASS: the table read by lines, every cell under its heading")

    # 3. The readings at any time by a key, before the first measurement too.
    mark = speech.mark("F8 before measuring")
    keys("F8")
    speech.hear(mark, re.escape(AT_REST), "F8 did not tell the readings at rest")

    # 5. The measurement: the readings and the prompt spoken.
    mark = speech.mark("F5")
    keys("F5")
    readings = speech.hear(mark, READINGS.pattern, "the readings were not announced", 15)
    speech.hear(mark, re.escape(PROMPT), "the prompt was not spoken")
    dry, wet = int(readings.group(1)), int(readings.group(2))
    difference = dry - wet
    humidity = rows[dry][2 * difference - 1]
    print(f"PASS: F5 measured {dry} and {wet} °C and told the prompt; the table gives {humidity} %")

    mark = speech.mark("F8 after the measurement")
    keys("F8")
    heard = speech.hear(mark, READINGS.pattern, "F8 did not repeat the readings")
    check(heard.group(0) == readings.group(0), f"F8 said {heard.group(0)!r}")
    print("PASS: F8 repeats the readings")

    # 2. Each field named the first time the focus reaches it; the answers typed, the last one
    # wrong on purpose.
    mark = speech.mark("Tab, Tab to «выход»")
    keys("Tab", "Tab")
    speech.hear(mark, r"^выход push button", "Tab to «выход» was not spoken")
    wrong = str(int(humidity) % 90 + 1)
    for field, answer in zip(FIELDS, (str(dry), str(wet), str(difference), wrong)):
        mark = speech.mark("Tab to " + field)
        keys("Tab")
        speech.hear(mark, re.escape(field), f"the first Tab to {field!r} was silent")
        type_text(answer)
    print("PASS: each field named the first time the focus reaches it")

    # 5. The verdict names the wrong answer; the field's value whole, once.
    check_answers(speech, "F6 with a wrong humidity",
                  r"3 из 4 ответов верны\. Неверно: относительная влажность\.",
                  "the verdict did not name the wrong answer")
    mark = speech.mark("Shift+Tab, Tab back onto the humidity field")
    keys("shift+Tab")
    speech.hear(mark, re.escape(FIELDS[2]), "Shift+Tab to the difference was not spoken")
    mark = speech.mark("Tab back onto the humidity field")
    keys("Tab")
    speech.hear(mark, re.escape(FIELDS[3]), "Tab back onto the humidity field was not spoken")
    said = " ".join(speech.quiet(mark))
    said = said[said.index(FIELDS[3]):]
    check(re.search(r"\bошибка\b", said), f"the field's value is not spoken whole: {said!r}")
    check(len(re.findall("ошибк", said)) == 1, f"«ошибка» said more than once: {said!r}")
    print(f"PASS: the verdict names the wrong answer; the field says {said!r}")

    type_text(humidity)
    check_answers(speech, "F6 with all answers right", r"Все ответы верны",
                  "the verdict of four right answers was not spoken")
    time.sleep(0.7)  # «завершить» comes 500 ms after the verdict
    mark = speech.mark("F7")
    keys("F7")
    speech.hear(mark, r"Опыт завершён", "F7 said nothing")
    mark = speech.mark("F8 after finishing")
    keys("F8")
    speech.hear(mark, re.escape(AT_REST), "F8 did not tell the columns at rest")
    print("PASS: F7 spoken, the columns back at rest")


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    app, work = sys.argv[1:]
    session = Session(app, work)
    started = time.monotonic()
    try:
        run(session)
        program = dict(session.processes)["program"]
        keys("Escape")  # the disabled field handed the focus to the window: Esc closes
        status = program.wait(timeout=20)
        check(status == 0, f"the program ended with status {status}")
        print(f"PASS: the whole lab with Orca in {time.monotonic() - started:.0f} s")
        return 0
    except (Failure, subprocess.TimeoutExpired) as failure:
        print("FAIL:", failure)
        print("What Orca said:\n" + session.speech.transcript())
        print("The end of Orca's debug log:\n" + session.debug_tail())
        return 1
    finally:
        transcript = os.environ.get("ORCA_LAB_TRANSCRIPT")
        if transcript:
            with open(transcript, "w", encoding="utf-8") as out:
                out.write(session.speech.transcript() + "\n")
        session.down()
        kept = os.environ.get("ORCA_LAB_DEBUG_LOG")
        if kept and os.path.exists(session.debug_log):
            shutil.copyfile(session.debug_log, kept)


if __name__ == "__main__":
    sys.exit(main())
