#!/usr/bin/env python3
"""Benchmark of an export through the DOSBox bridge (build/dosbox/UTIEXPRT).

    python3 bench/dosbox_export.py            50 MB, five runs of each kind, a markdown table
    python3 bench/dosbox_export.py --mb 5 --runs 1

The DOS stand-in of the export tool (build/dosbox/testtool/UTIEXPRT.COM, built when nasm is
installed) copies a conference of the given size under real DOSBox, the way ZANTEX's /MSGS has it
run: the Wildcat! home as C:\\WC30 on a drive of ZANTEX_DRIVES, the file handed back as
utimsgs.txt. Each kind runs in turn, the median of the runs is shown: the export at the bridge's
default cycles and at ZANTEX_DOS_CYCLES=max, an empty conference (the emulator's start-up), and
`cp` of the same file. The copy is checked byte for byte. Nothing asserts a timing; this runs
apart from bench/run.py, whose figures it leaves alone.
"""

import argparse
import hashlib
import os
import shutil
import statistics
import subprocess
import sys
import time

BENCH_DIR = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(BENCH_DIR)
BIG, EMPTY = 1, 2  # conference numbers
MIB = 1024 * 1024


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for chunk in iter(lambda: f.read(MIB), b""):
            h.update(chunk)
    return h.hexdigest()


def make_home(work, build, mb):
    """C:\\WC30 with the DOS stand-in and two exports: mb MiB of the sample conference, and none."""
    drive = os.path.join(work, "c")
    home = os.path.join(drive, "WC30")
    exports = os.path.join(home, "EXPORT")
    os.makedirs(exports, exist_ok=True)
    shutil.copy(os.path.join(build, "dosbox", "testtool", "UTIEXPRT.COM"), home)
    big = os.path.join(exports, "CONF%d.TXT" % BIG)
    if not os.path.exists(big) or os.path.getsize(big) != mb * MIB:
        sample = os.path.join(work, "sample.txt")
        subprocess.run([os.path.join(build, "tools", "mkexport"),
                        os.path.join(ROOT, "sample", "conference.desc"), sample], check=True)
        with open(sample, "rb") as f:
            piece = f.read()
        with open(big, "wb") as out:
            left = mb * MIB
            while left > 0:
                out.write(piece[:left])
                left -= min(left, len(piece))
    open(os.path.join(exports, "CONF%d.TXT" % EMPTY), "wb").close()
    return drive, big


def timed(argv, cwd, env):
    start = time.perf_counter()
    done = subprocess.run(argv, cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    wall = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit("%s failed with %d: %s" % (" ".join(argv), done.returncode, done.stderr.decode(errors="replace")))
    return wall


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build"), help="build directory")
    ap.add_argument("--work", default=None, help="work directory (default BUILD/bench-work/dosbox)")
    ap.add_argument("--mb", type=int, default=50, help="size of the export in MiB")
    ap.add_argument("--runs", type=int, default=5, help="runs of each kind")
    args = ap.parse_args()

    bridge = os.path.join(args.build, "dosbox", "UTIEXPRT")
    if not os.path.exists(bridge) or not os.path.exists(os.path.join(args.build, "dosbox", "testtool", "UTIEXPRT.COM")):
        sys.exit("build first, with nasm installed: %s and its DOS stand-in are missing" % bridge)
    if shutil.which("dosbox") is None:
        sys.exit("dosbox is not installed (scripts/setup.sh installs it)")
    work = os.path.abspath(args.work or os.path.join(args.build, "bench-work", "dosbox"))
    current = os.path.join(work, "current")
    os.makedirs(current, exist_ok=True)
    drive, big = make_home(work, args.build, args.mb)
    handed = os.path.join(current, "utimsgs.txt")

    env = dict(os.environ, ZANTEX_DRIVES="C=" + drive, WCHOME="C:\\WC30")
    env.pop("ZANTEX_DOS_CYCLES", None)
    kinds = [
        ("export of %d MiB, default cycles" % args.mb, [bridge, str(BIG), "0", "utimsgs.txt"], env),
        ("export of %d MiB, ZANTEX_DOS_CYCLES=max" % args.mb, [bridge, str(BIG), "0", "utimsgs.txt"],
         dict(env, ZANTEX_DOS_CYCLES="max")),
        ("empty export (the emulator's start-up)", [bridge, str(EMPTY), "0", "utimsgs.txt"], env),
        ("`cp` of the same %d MiB" % args.mb, ["cp", big, handed], env),
    ]
    walls = {name: [] for name, _, _ in kinds}
    want = digest(big)
    for _ in range(args.runs):
        for name, argv, kind_env in kinds:
            if os.path.exists(handed):
                os.unlink(handed)
            walls[name].append(timed(argv, current, kind_env))
            if argv[0] == bridge and argv[1] == str(BIG) and digest(handed) != want:
                sys.exit("the export handed back differs from the conference file")
    os.unlink(handed)

    medians = {name: statistics.median(values) for name, values in walls.items()}
    startup = medians[kinds[2][0]]
    print("| Through the bridge (%d runs, median) | Wall time | DOS copy rate |" % args.runs)
    print("|---|---|---|")
    for name, _, _ in kinds:
        rate = "—"
        if name.startswith("export of"):
            spent = medians[name] - startup
            rate = "%.0f MiB/s" % (args.mb / spent) if spent > 0 else "—"
        print("| %s | %.2f s [%.2f–%.2f] | %s |" % (name, medians[name], min(walls[name]), max(walls[name]), rate))


if __name__ == "__main__":
    main()
