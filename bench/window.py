#!/usr/bin/env python3
"""The game's window beside a small GTK puzzle game (sgt-inertia) on the same X display.

Start-up: from exec to the first frame on screen (the first time the new window holds a
picture rather than a plain fill), runs of the two interleaved, medians and their ratio.
Peak memory: the process's high-water resident set once its first screen has settled.
Idle: the home screen, a level at rest and the peer left alone side by side for 60 s (the level
50 s: a minute after it is made its hint button starts to pulse): the CPU each used, its main
thread's wake-ups (from /proc/PID/schedstat: the times it was put on a core) and the threads
alive. Target: at most one wake-up a second.
Scrolling: the CPU the window uses while the level list is dragged up and down at 1080x1920 on
the software renderer (target: at most 15% of a core), against copying the whole window once
a frame (the same window's --bench-frames figure), measured in the same run.

Run it on a display of its own: bench/window.sh does that under Xvfb.
"""
import argparse
import json
import ctypes
import ctypes.util
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

# ---- the X display, through Xlib ------------------------------------------------------------

xlib = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
Window = ctypes.c_ulong


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", Window), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int),
                ("all_event_masks", ctypes.c_long), ("your_event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
                ("screen", ctypes.c_void_p)]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_uint8)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = Window
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XQueryTree.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                            ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint)]
xlib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(XWindowAttributes)]
xlib.XGetImage.restype = ctypes.POINTER(XImage)
xlib.XGetImage.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                           ctypes.c_ulong, ctypes.c_int]
xlib.XDestroyImage = None  # a macro in C; XFree on the data and the struct does its work
xlib.XFree.argtypes = [ctypes.c_void_p]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_ignore_errors = ERROR_HANDLER(lambda display, event: 0)  # a window may vanish between two calls
xlib.XSetErrorHandler(_ignore_errors)

ZPIXMAP = 2
ALL_PLANES = 0xFFFFFFFF
IS_VIEWABLE = 2


class Display:
    def __init__(self):
        self.dpy = xlib.XOpenDisplay(None)
        if not self.dpy:
            sys.exit("bench: no X display (run bench/window.sh, which starts one)")
        self.root = xlib.XDefaultRootWindow(self.dpy)

    def viewable_windows(self):
        root, parent = Window(), Window()
        children = ctypes.POINTER(Window)()
        count = ctypes.c_uint()
        if not xlib.XQueryTree(self.dpy, self.root, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children),
                               ctypes.byref(count)):
            return []
        out = []
        for i in range(count.value):
            attrs = XWindowAttributes()
            if xlib.XGetWindowAttributes(self.dpy, children[i], ctypes.byref(attrs)) and \
                    attrs.map_state == IS_VIEWABLE and attrs.width > 16 and attrs.height > 16:
                out.append((children[i], attrs.width, attrs.height))
        if children:
            xlib.XFree(children)
        return out

    def colours(self, window, width, height, limit=8):
        """Distinct colours among a sparse grid of the window's pixels, up to limit.

        The grid's rows are fetched one at a time and the count stops at limit: fetching the
        whole window would cost the X server (which the measured program is waiting on) time
        in proportion to the window's area, 11 ms a look at 540 x 960 against half a
        millisecond for the peer's smaller window, and hold back the very frame being timed.
        """
        step = max(1, min(width, height) // 24)
        seen = set()
        for y in range(0, height, step):
            image = xlib.XGetImage(self.dpy, window, 0, y, width, 1, ALL_PLANES, ZPIXMAP)
            if not image:
                return 0
            img = image.contents
            try:
                if img.bits_per_pixel != 32:
                    return 0
                row = ctypes.cast(img.data, ctypes.POINTER(ctypes.c_uint32))
                for x in range(0, width, step):
                    seen.add(row[x] & 0xFFFFFF)
            finally:
                xlib.XFree(img.data)
                xlib.XFree(image)
            if len(seen) >= limit:
                break
        return len(seen)


# ---- one process ----------------------------------------------------------------------------

def proc_status(pid, field):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def proc_cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")  # utime + stime


def stop(proc):
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def first_frame(display, cmd, env, settle=1.0, timeout=20.0):
    """Milliseconds from exec to the first picture in a new window, and the peak RSS in KiB."""
    before = {w for w, _, _ in display.viewable_windows()}
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shown = None
    try:
        while time.perf_counter() - start < timeout and proc.poll() is None:
            for w, width, height in display.viewable_windows():
                if w not in before and display.colours(w, width, height) >= 4:
                    shown = (time.perf_counter() - start) * 1000.0
                    break
            if shown is not None:
                break
            time.sleep(0.001)
        if shown is None:
            return None, None
        time.sleep(settle)
        return shown, proc_status(proc.pid, "VmHWM")
    finally:
        stop(proc)


def proc_wakeups(pid):
    """Times the process's main thread has been put on a core (the third field of schedstat)."""
    with open(f"/proc/{pid}/schedstat") as f:
        return int(f.read().split()[2])


def idle(runs, env, warmup=6.0):
    """Each (name, command, seconds) started at once and left alone: after `warmup`, over its
    seconds, the share of one core used, the main thread's wake-ups and the threads alive then."""
    procs = [(name, subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL), seconds)
             for name, cmd, seconds in runs]
    try:
        time.sleep(warmup)
        start = {}
        t0 = time.perf_counter()
        for name, proc, _ in procs:
            if proc.poll() is None:
                start[name] = (proc_cpu_seconds(proc.pid), proc_wakeups(proc.pid))
        out = {}
        for name, proc, seconds in sorted(procs, key=lambda p: p[2]):
            time.sleep(max(0.0, t0 + seconds - time.perf_counter()))
            span = time.perf_counter() - t0
            if name not in start or proc.poll() is not None:
                out[name] = None
                continue
            cpu0, wake0 = start[name]
            out[name] = (100.0 * (proc_cpu_seconds(proc.pid) - cpu0) / span, proc_wakeups(proc.pid) - wake0,
                         proc_status(proc.pid, "Threads"), span)
        return out
    finally:
        for _, proc, _ in procs:
            stop(proc)


def returning_player(game, data):
    """A data folder of a player who has been through the welcome panel."""
    subprocess.run([game, "--headless", "--data-dir", data, "--script",
                    "tap pfb_TutorialPanel/button1; wait 5; tap pfb_TutorialPanel/btnSkip; tap pfb_Gameplay/btnHome; wait 2"],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    lock = os.path.join(data, "sawdust.lock")
    if os.path.exists(lock):
        os.remove(lock)


def scrolling(game, data, env, size, warmup=4.0, seconds=8.0):
    """Share of one core used while a script drags the list end to end, after `warmup`."""
    script = "wait 3; " + "; ".join(["scroll list 59", "scroll list 0"] * 4)
    proc = subprocess.Popen([game, "--data-dir", data, "--size", size, "--script", script], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(warmup)
        if proc.poll() is not None:
            return None
        cpu0, t0 = proc_cpu_seconds(proc.pid), time.perf_counter()
        time.sleep(seconds)
        cpu1, t1 = proc_cpu_seconds(proc.pid), time.perf_counter()
        return 100.0 * (cpu1 - cpu0) / (t1 - t0)
    finally:
        stop(proc)


def copy_ms(game, env, size):
    """CPU of copying a whole window's picture once, as the window's --bench-frames run times it."""
    out = subprocess.run([game, "--bench-frames", "5", "--size", size, "--data-dir", tempfile.mkdtemp(prefix="sawdust-copy-")],
                         env=env, capture_output=True, text=True).stdout
    line = next((l for l in out.splitlines() if l.startswith('{"bench":"window"')), None)
    return json.loads(line).get("copy_ms_median") if line else None


# ---- the comparison -------------------------------------------------------------------------

def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--game", required=True, help="the sawdust binary")
    parser.add_argument("--level", required=True, help="a level file for the level-at-rest figure")
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--peer", default=shutil.which("sgt-inertia") or "/usr/games/sgt-inertia")
    parser.add_argument("--size", default="540x960")
    parser.add_argument("--idle-seconds", type=float, default=60.0)
    parser.add_argument("--scroll-size", default="1080x1920")
    args = parser.parse_args()

    display = Display()
    work = tempfile.mkdtemp(prefix="sawdust-bench-")
    env = dict(os.environ, XDG_CACHE_HOME=os.path.join(work, "cache"))
    game = [args.game, "--data-dir", os.path.join(work, "data"), "--size", args.size]
    have_peer = os.access(args.peer, os.X_OK)
    try:
        # Once each, untimed: the first launch makes the player's data and fills the caches.
        cold, _ = first_frame(display, game, env)
        print(f"first launch (empty caches): {cold:.0f} ms" if cold else "first launch: no frame seen")
        if have_peer:
            first_frame(display, [args.peer], env)
        else:
            print(f"bench: {args.peer} not found (Debian's sgt-puzzles); the game's figures alone")

        ours, theirs, ratios, our_mem, their_mem = [], [], [], [], []
        for i in range(args.runs):
            # Interleaved, and the order turned every run, so drift in the machine's load hits both.
            order = ["game", "peer"] if i % 2 == 0 else ["peer", "game"]
            result = {}
            for who in order:
                if who == "peer" and not have_peer:
                    continue
                result[who] = first_frame(display, game if who == "game" else [args.peer], env)
            ms, mem = result["game"]
            if ms is None:
                sys.exit("bench: the game showed no frame")
            ours.append(ms)
            our_mem.append(mem or 0)
            if have_peer and result["peer"][0] is not None:
                theirs.append(result["peer"][0])
                their_mem.append(result["peer"][1] or 0)
                ratios.append(ms / result["peer"][0])

        print(f"first frame: game median {statistics.median(ours):.0f} ms "
              f"(min {min(ours):.0f}, max {max(ours):.0f}, {len(ours)} runs)")
        print(f"peak memory: game median {statistics.median(our_mem) / 1024:.1f} MiB")
        if theirs:
            print(f"first frame: peer median {statistics.median(theirs):.0f} ms "
                  f"(min {min(theirs):.0f}, max {max(theirs):.0f})")
            print(f"peak memory: peer median {statistics.median(their_mem) / 1024:.1f} MiB")
            ratio = statistics.median(ratios)
            mem_ratio = statistics.median(our_mem) / statistics.median(their_mem)
            print(f"first frame ratio game/peer: median {ratio:.2f} ({'faster' if ratio < 1 else 'SLOWER'})")
            print(f"peak memory ratio game/peer: {mem_ratio:.2f} ({'below' if mem_ratio < 1 else 'ABOVE'})")

        # Side by side, each game on a copy of the player's data (one copy of the game per folder).
        # A level is measured until shortly before its hint button starts to pulse, a minute
        # after the level is made (an animation, drawn every frame).
        runs = []
        for name, extra, seconds in (("home screen", [], args.idle_seconds),
                                     ("level at rest", ["--level", args.level], min(args.idle_seconds, 50.0))):
            data = os.path.join(work, "idle-" + name.split()[0])
            shutil.copytree(os.path.join(work, "data"), data, ignore=shutil.ignore_patterns("sawdust.lock"))
            runs.append((name, [args.game, "--data-dir", data, "--size", args.size] + extra, seconds))
        if have_peer:
            runs.append(("peer", [args.peer], args.idle_seconds))
        figures = idle(runs, env)
        for name, _, _ in runs:
            if figures[name] is None:
                sys.exit(f"bench: {name} ended during the idle run")
            cpu, wakeups, threads, span = figures[name]
            rate = wakeups / span
            if name == "peer":
                print(f"idle, peer: {cpu:.2f}% of one core, {wakeups} wake-ups in {span:.0f} s, {threads} threads")
                continue
            verdict = "below 2%" if cpu < 2.0 else "OVER 2%"
            wake_verdict = "at most 1/s" if rate <= 1.0 else "OVER 1/s"
            print(f"idle, {name}: {cpu:.2f}% of one core over {span:.0f} s ({verdict}), {wakeups} wake-ups "
                  f"({rate:.2f} a second, {wake_verdict}), {threads} threads")
        player = os.path.join(work, "player")
        returning_player(args.game, player)
        scroll = scrolling(args.game, player, env, args.scroll_size)
        copy = copy_ms(args.game, env, args.scroll_size)
        if scroll is None:
            sys.exit("bench: the game ended during the scroll")
        verdict = "at most 15%" if scroll <= 15.0 else "OVER 15%"
        per_frame = scroll * 10.0 / 60.0  # ms of CPU a frame at 60 frames a second
        line = f"scrolling the list at {args.scroll_size}: {scroll:.1f}% of one core ({verdict}), {per_frame:.2f} ms a frame"
        if copy:
            line += f"; a whole-window copy {copy:.2f} ms, ratio {per_frame / copy:.1f}"
        print(line)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
