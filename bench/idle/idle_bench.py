#!/usr/bin/env python3
"""Idle cost of the program under Xvfb (software rendering): for the start page, the Text page of a sample
quiz, the Design page, an open preview (F9) and after closing it, the share of one core the whole process tree
uses over the measuring time while nobody touches it, and the tree's PSS, both read from /proc.

    bench/idle/idle_bench.py [--build build] [--display :11] [--seconds 15]

The walk through the pages is the program's own main window driven by its commands (zv_idle_walk, built
beside the program), which first saves a small sample project of three questions. Each stage is measured once
it has settled: once the tree's CPU use (the web engine starting, its renderers loading the emulator and the
movies) has levelled off, two one-second readings in a row within a point of a core of each other. Every
process of the tree seen during the measuring time counts, also one that ended before its end.
Goals: below 1% of a core where nothing moves (the open preview plays), the start page at most 300 MB, the
memory after closing the preview within 10% of the Design page's.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def tree(root):
    """The pids of root and all its descendants."""
    children = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(name))
        except OSError:
            pass
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(children.get(pid, []))
    return found


def ticks_by_process(pids):
    """{(pid, start time): CPU ticks used so far} of the processes among pids that are still there."""
    out = {}
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            out[(pid, int(fields[19]))] = int(fields[11]) + int(fields[12])  # utime, stime; key: starttime
        except OSError:
            pass
    return out


POLL_SECONDS = 0.2


def tree_usage(root, seconds):
    """CPU ticks the tree of root used over `seconds`, by process: every process seen counts, an ended one with
    what it had used when last seen (at most one poll before its end), a new one from its start."""
    first = ticks_by_process(tree(root))
    last = dict(first)
    end = time.monotonic() + seconds
    while True:
        now = time.monotonic()
        if now >= end:
            break
        time.sleep(min(POLL_SECONDS, end - now))
        last.update(ticks_by_process(tree(root)))
    return {key: ticks - first.get(key, 0) for key, ticks in last.items()}


SETTLE_LIMIT_SECONDS = 180


def settle(root, hz):
    """Waits until the tree's CPU use has levelled off; returns the seconds it took, None at the limit."""
    start = time.monotonic()
    previous = None
    while time.monotonic() - start < SETTLE_LIMIT_SECONDS:
        share = 100.0 * sum(tree_usage(root, 1.0).values()) / hz
        if previous is not None and abs(share - previous) < 1.0:
            return time.monotonic() - start
        previous = share
    return None


def describe(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            args = f.read().split(b"\0")
        kind = [a.decode() for a in args if a.startswith(b"--type=") or a.startswith(b"--utility-sub-type=")]
        return os.path.basename(args[0].decode()) + (" " + " ".join(kind) if kind else "")
    except OSError:
        return "?"


def pss_kb(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--display", default=":11")
    parser.add_argument("--seconds", type=int, default=15)
    parser.add_argument("--detail", action="store_true", help="also each process's share and PSS")
    args = parser.parse_args()
    walk = os.path.join(args.build, "app", "zv_idle_walk")
    if not os.path.exists(walk):
        sys.exit(f"{walk} is missing: build the target zv_idle_walk")

    scratch = tempfile.mkdtemp(prefix="zv-idle-")
    env = dict(os.environ, DISPLAY=args.display, QT_QPA_PLATFORM="xcb", HOME=scratch,
               XDG_CONFIG_HOME=os.path.join(scratch, "config"), XDG_DATA_HOME=os.path.join(scratch, "data"),
               XDG_CACHE_HOME=os.path.join(scratch, "cache"), XDG_RUNTIME_DIR=scratch)
    xvfb = subprocess.Popen(["Xvfb", args.display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.5)
    program = subprocess.Popen([walk, scratch], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True)
    hz = os.sysconf("SC_CLK_TCK")
    rows = []
    try:
        for line in program.stdout:
            what, _, stage = line.strip().partition(" ")
            if what != "stage":
                continue
            settled = settle(program.pid, hz)
            if settled is None:
                print(f"{stage:8s} CPU use still changing after {SETTLE_LIMIT_SECONDS} s; measuring all the same",
                      flush=True)
            start = time.monotonic()
            used = tree_usage(program.pid, args.seconds)
            elapsed = time.monotonic() - start
            pids = tree(program.pid)
            if args.detail:
                for (pid, _), ticks in sorted(used.items()):
                    alive = pid in pids
                    print(f"    {pid:7d} {100.0 * ticks / hz / elapsed:6.1f}% "
                          f"{pss_kb([pid]) / 1024.0 if alive else 0.0:7.1f} MB  {describe(pid) if alive else '(ended)'}")
            share = 100.0 * sum(used.values()) / hz / elapsed
            mb = pss_kb(pids) / 1024.0
            rows.append((stage, share, mb))
            print(f"{stage:8s} idle CPU {share:6.1f}% of a core   PSS {mb:7.1f} MB   ({len(used)} processes seen, "
                  f"settled in {settled or SETTLE_LIMIT_SECONDS:.0f} s)", flush=True)
            program.stdin.write("next\n")
            program.stdin.flush()
        program.wait(timeout=60)
    finally:
        if program.poll() is None:
            program.kill()
        xvfb.terminate()
        xvfb.wait()
    by = {stage: (share, mb) for stage, share, mb in rows}
    if "design" in by and "closed" in by:
        print(f"memory after closing the preview: {100.0 * (by['closed'][1] / by['design'][1] - 1):+.1f}% "
              "against the Design page")


if __name__ == "__main__":
    main()
