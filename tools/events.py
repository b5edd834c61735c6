#!/usr/bin/env python3
"""Sums up the game's event log: levels started and won, hints used, ads shown.

Usage: events.py FILE [FILE ...]

FILE is an events.jsonl from the game's data folder (one JSON object a line, with
"time", "name" and "params"); give events.1.jsonl first to count the older events too.
A line that is not such an object is counted, noted on stderr and skipped.
Exit status: 0 done, 2 a missing or unreadable file or a wrong command line.
"""

import json
import os
import re
import stat
import sys

NOTES_SHOWN = 5

START = re.compile(r"start_level_(hard_)?(\d+)$")
HINT = re.compile(r"hint_on_level_(hard_)?(\d+)$")
WIN = re.compile(r"win_time_(\d+)$")


class Summary:
    def __init__(self):
        self.events = 0
        self.malformed = 0
        self.started = {"normal": 0, "hard": 0}
        self.levels = {"normal": set(), "hard": set()}
        self.hints = {"normal": 0, "hard": 0}
        self.wins = 0
        self.completed = 0
        self.inter = 0
        self.reward = 0
        self.impressions = 0

    def add(self, name):
        self.events += 1
        m = START.match(name)
        if m:
            which = "hard" if m.group(1) else "normal"
            self.started[which] += 1
            self.levels[which].add(int(m.group(2)))
            return
        m = HINT.match(name)
        if m:
            self.hints["hard" if m.group(1) else "normal"] += 1
            return
        m = WIN.match(name)
        if m:
            self.wins += 1
            self.completed = max(self.completed, int(m.group(1)))
        elif name == "inter_show":
            self.inter += 1
        elif name == "reward_show":
            self.reward += 1
        elif name == "ad_impression":
            self.impressions += 1


def event_name(line):
    """The event's name, or None when the line is not an event."""
    try:
        event = json.loads(line)
    except ValueError:
        return None
    if not isinstance(event, dict) or not isinstance(event.get("name"), str):
        return None
    return event["name"]


class NotAFile(Exception):
    pass


def open_regular(path):
    """The file opened for reading; a FIFO, a device or a folder in its place is refused at
    once (opening a FIFO with no writer would wait for good, /dev/zero reads for ever)."""
    fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_NOCTTY)
    mode = os.fstat(fd).st_mode
    if not stat.S_ISREG(mode):
        os.close(fd)
        what = ("a FIFO" if stat.S_ISFIFO(mode) else "a device" if stat.S_ISCHR(mode) or stat.S_ISBLK(mode)
                else "a folder" if stat.S_ISDIR(mode) else "not a file")
        raise NotAFile("is a folder, not a file" if what == "a folder" else f"is {what}, not a regular file")
    os.set_blocking(fd, True)
    return os.fdopen(fd, "rb")


def read(path, summary, notes):
    with open_regular(path) as f:
        for number, raw in enumerate(f, 1):
            line = raw.decode("utf-8", errors="replace").strip()
            if not line:
                continue
            name = event_name(line)
            if name is None:
                summary.malformed += 1
                if summary.malformed <= NOTES_SHOWN:
                    shown = line if len(line) <= 60 else line[:57] + "..."
                    notes.append(f"{path}:{number}: not an event, skipped: {shown}")
                continue
            summary.add(name)


def table(s):
    rows = [
        ("", "normal", "hard", "total"),
        ("levels started", s.started["normal"], s.started["hard"], sum(s.started.values())),
        ("different levels started", len(s.levels["normal"]), len(s.levels["hard"]),
         len(s.levels["normal"]) + len(s.levels["hard"])),
        ("hints used", s.hints["normal"], s.hints["hard"], sum(s.hints.values())),
        ("levels won for the first time", "", "", s.wins),
        ("levels completed (highest count)", "", "", s.completed),
        ("interstitial ads shown", "", "", s.inter),
        ("rewarded ads shown", "", "", s.reward),
        ("ad impressions paid", "", "", s.impressions),
    ]
    width = max(len(r[0]) for r in rows)
    out = []
    for label, *cells in rows:
        out.append(label.ljust(width) + "".join(str(c).rjust(8) for c in cells))
    return "\n".join(out)


def main(argv):
    if len(argv) < 2 or argv[1] in ("-h", "--help"):
        print(__doc__.strip(), file=sys.stdout if len(argv) >= 2 else sys.stderr)
        return 0 if len(argv) >= 2 else 2
    summary = Summary()
    notes = []
    for path in argv[1:]:
        try:
            read(path, summary, notes)
        except OSError as e:
            print(f"events.py: cannot read {path}: {e.strerror}", file=sys.stderr)
            return 2
        except NotAFile as e:
            print(f"events.py: {path}: {e}", file=sys.stderr)
            return 2
    for note in notes:
        print(f"events.py: {note}", file=sys.stderr)
    if summary.malformed > NOTES_SHOWN:
        print(f"events.py: ... and {summary.malformed - NOTES_SHOWN} more lines like these",
              file=sys.stderr)
    files = ", ".join(argv[1:])
    print(f"{files}: {summary.events} events"
          + (f", {summary.malformed} malformed lines skipped" if summary.malformed else ""))
    print(table(summary))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
