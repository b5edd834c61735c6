#!/usr/bin/env python3
"""tools/events.py against a small log: the counts, a damaged line, a missing file, a FIFO."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(HERE, "..", "..", "tools", "events.py")
SAMPLE = os.path.join(HERE, "events", "sample.jsonl")


def run(*args):
    done = subprocess.run([sys.executable, TOOL, *args], capture_output=True, text=True)
    return done.returncode, done.stdout, done.stderr


def row(out, label):
    """The numbers of the table's row with that label."""
    for line in out.splitlines():
        if line.startswith(label):
            return line[len(label):].split()
    raise AssertionError(f"no row {label!r} in:\n{out}")


class EventsSummary(unittest.TestCase):
    def test_counts_each_kind_of_event(self):
        code, out, err = run(SAMPLE)
        self.assertEqual(code, 0, err)
        # start_level_1 twice: two starts, one level.
        self.assertEqual(row(out, "levels started"), ["3", "1", "4"])
        self.assertEqual(row(out, "different levels started"), ["2", "1", "3"])
        self.assertEqual(row(out, "hints used"), ["1", "1", "2"])
        self.assertEqual(row(out, "levels won for the first time"), ["2"])
        self.assertEqual(row(out, "levels completed (highest count)"), ["2"])
        self.assertEqual(row(out, "interstitial ads shown"), ["1"])
        self.assertEqual(row(out, "rewarded ads shown"), ["1"])
        self.assertEqual(row(out, "ad impressions paid"), ["1"])

    def test_damaged_lines_are_counted_and_named(self):
        code, out, err = run(SAMPLE)
        self.assertEqual(code, 0)
        self.assertIn("13 events, 2 malformed lines skipped", out)
        self.assertIn("sample.jsonl:5: not an event", err)
        self.assertIn("sample.jsonl:7: not an event", err)
        self.assertEqual(err.count("not an event"), 2)

    def test_older_file_adds_to_the_newer(self):
        with tempfile.TemporaryDirectory() as tmp:
            old = os.path.join(tmp, "events.1.jsonl")
            with open(old, "wb") as f:
                f.write(b'{"time":"t","name":"start_level_hard_0","params":{}}\n')
                f.write(b'\xff\xfe not even text\n')
            code, out, err = run(old, SAMPLE)
            self.assertEqual(code, 0, err)
            self.assertEqual(row(out, "levels started"), ["3", "2", "5"])
            self.assertIn("events.1.jsonl:2: not an event", err)

    def test_a_missing_file_or_no_file_exits_with_two(self):
        for args in (["/no/such/events.jsonl"], [SAMPLE, "/no/such/events.jsonl"], []):
            code, out, err = run(*args)
            self.assertEqual(code, 2, args)
            self.assertEqual(out, "")
        self.assertIn("cannot read /no/such/events.jsonl", run("/no/such/events.jsonl")[2])

    def test_a_fifo_a_device_or_a_folder_exits_with_two_at_once(self):
        with tempfile.TemporaryDirectory() as tmp:
            fifo = os.path.join(tmp, "events.jsonl")
            os.mkfifo(fifo)
            for path, says in ((fifo, "is a FIFO, not a regular file"),
                               ("/dev/zero", "is a device, not a regular file"),
                               ("/dev/null", "is a device, not a regular file"),
                               (tmp, "is a folder, not a file")):
                done = subprocess.run([sys.executable, TOOL, path], capture_output=True, text=True, timeout=20)
                self.assertEqual(done.returncode, 2, path)
                self.assertEqual(done.stdout, "")
                self.assertEqual(done.stderr, f"events.py: {path}: {says}\n")


if __name__ == "__main__":
    unittest.main()
