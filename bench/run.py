#!/usr/bin/env python3
"""Benchmark of the two conversions against the disk's speed and against the floor.

    python3 bench/run.py                 full benchmark, prints a markdown table of the targets
    python3 bench/run.py --smoke         tiny inputs, one run each: checks that the harness and
                                         the conversions work; finishes in seconds

Inputs are generated once (bench/gen_users.c, bench/gen_msgs.c, fixed seeds) into the work
directory and kept there. Each conversion runs with the real zantex in plain mode (standard
input from a file holding the report answer, standard output to a file), timed by
bench/measure.c with wait4 (wall time, user and system CPU of the process and the children it
waited for, peak resident memory). Every ratio is the median over paired runs made in turn: zantex, the floor
(bench/floor.c) and `cat SRC > DST` of the same source. Full-screen mode is measured in a
private tmux server when tmux is there. Nothing here asserts a timing: the exit code says only
whether the conversions produced their outputs.
"""

import argparse
import hashlib
import json
import os
import platform
import shlex
import shutil
import signal
import statistics
import subprocess
import sys
import threading
import time

BENCH_DIR = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(BENCH_DIR)

SIZES = {
    # name: (users large, users small, messages large, messages small)
    "full": (100_000, 10_000, 200_000, 20_000),
    "tiny": (300, 30, 500, 50),
}
CONFERENCE = 1
REPORT_ANSWER = b"NUL\n"  # the report goes to the null device
USER_RECORD = 400
BLOCK = 128

LIMIT_FLOOR_RATIO = 1.10
LIMIT_RSS_KIB = 8 * 1024
LIMIT_RSS_GROWTH = 0.10
LIMIT_FULLSCREEN_RATIO = 1.25
LIMIT_STARTUP_S = 0.050


def log(text):
    print(text, file=sys.stderr, flush=True)


# ---------------------------------------------------------------- measuring one process


class Result:
    def __init__(self, wall, user, system, maxrss_kib, code):
        self.wall = wall
        self.user = user
        self.system = system
        self.maxrss_kib = maxrss_kib
        self.code = code

    def as_dict(self):
        return dict(wall=self.wall, user=self.user, system=self.system,
                    maxrss_kib=self.maxrss_kib, code=self.code)


MEASURE = {"binary": None, "result": None, "cpu": []}  # set once the helpers are built


def run_measured(argv, cwd=None, env=None, stdin_path=None, stdout_path=None,
                 stderr_path=None, timeout=600.0):
    """Runs argv once under bench/measure.c, which reports wall time, CPU and peak RSS."""
    stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
    stdout = open(stdout_path, "wb") if stdout_path else subprocess.DEVNULL
    stderr = open(stderr_path, "wb") if stderr_path else subprocess.DEVNULL
    result = MEASURE["result"]
    try:
        child = subprocess.Popen([MEASURE["binary"], *MEASURE["cpu"], "-r", result, "--", *argv],
                                 cwd=cwd,
                                 env=env, stdin=stdin, stdout=stdout, stderr=stderr,
                                 start_new_session=True)
        # A hung conversion must not hang the benchmark: its process group is killed.
        watchdog = threading.Timer(timeout, lambda: os.killpg(child.pid, signal.SIGKILL))
        watchdog.start()
        code = child.wait()
        watchdog.cancel()
        if code != 0:
            raise SystemExit(f"could not measure {argv} (measure exit code {code})")
        return read_result(result)
    finally:
        for f in (stdin, stdout, stderr):
            if hasattr(f, "close"):
                f.close()


def read_result(path):
    with open(path) as f:
        wall_ns, user_us, system_us, maxrss_kib, code = (int(v) for v in f.read().split())
    return Result(wall_ns / 1e9, user_us / 1e6, system_us / 1e6, maxrss_kib, code)


# ---------------------------------------------------------------- building and inputs


def build_helpers(work):
    """Compiles the generators and the floor into WORK/bin when their sources changed."""
    bindir = os.path.join(work, "bin")
    os.makedirs(bindir, exist_ok=True)
    cc = os.environ.get("CC", "cc")
    flags = ["-O2", "-std=c11", "-Wall", "-Wextra", "-Wpedantic", "-Werror", "-Wconversion"]
    paths = {}
    for name in ("gen_users", "gen_msgs", "floor", "measure"):
        source = os.path.join(BENCH_DIR, name + ".c")
        binary = os.path.join(bindir, name)
        if not os.path.exists(binary) or os.path.getmtime(binary) < os.path.getmtime(source):
            subprocess.run([cc, *flags, "-o", binary, source], check=True)
        paths[name] = binary
    return paths


def generate(binary, count, path):
    """Generated inputs are kept; a newer generator makes them again."""
    if os.path.exists(path) and os.path.getmtime(path) >= os.path.getmtime(binary):
        return
    log(f"generating {path}")
    subprocess.run([binary, str(count), path + ".tmp"], check=True)
    os.replace(path + ".tmp", path)


def find_export_tool(build, work):
    """The project's test export tool, else a stand-in with the same contract."""
    for candidate in (os.path.join(ROOT, "tools", "UTIEXPRT"),
                      os.path.join(build, "tools", "UTIEXPRT")):
        if os.path.isfile(candidate) and os.access(candidate, os.X_OK):
            return os.path.dirname(candidate), os.path.relpath(candidate, ROOT)
    tooldir = os.path.join(work, "tool")
    os.makedirs(tooldir, exist_ok=True)
    path = os.path.join(tooldir, "UTIEXPRT")
    with open(path, "w") as f:
        f.write('#!/bin/sh\n'
                '# Stand-in export tool: hands $WCHOME/export/conf<N>.txt over as $3.\n'
                'src="$WCHOME/export/conf$1.txt"\n'
                'if [ "$ZANTEX_EXPORT_LINK" = 1 ]; then exec ln -f -- "$src" "$3"; fi\n'
                'exec cp -- "$src" "$3"\n')
    os.chmod(path, 0o755)
    return tooldir, "stand-in (no tools/UTIEXPRT found)"


# ---------------------------------------------------------------- the conversions


class Conversion:
    """One conversion of one input, with its zantex, floor and cat commands."""

    def __init__(self, kind, count, work, helpers, env):
        self.kind = kind
        self.count = count
        self.env = env
        rundir = os.path.join(work, f"run-{kind}-{count}")
        os.makedirs(rundir, exist_ok=True)
        self.rundir = rundir
        self.answer = os.path.join(work, "answer.txt")
        self.stdout = os.path.join(rundir, "zantex.out")
        self.stderr = os.path.join(rundir, "zantex.err")
        self.target = os.path.join(rundir, "target.zantex")
        self.floor_target = os.path.join(rundir, "target.floor")
        self.cat_target = os.path.join(rundir, "target.cat")
        if kind == "users":
            self.source = os.path.join(work, "data", f"users-{count}.dat")
            os.makedirs(os.path.dirname(self.source), exist_ok=True)
            generate(helpers["gen_users"], count, self.source)
            self.argv = [env["ZANTEX"], f"/USERS;{self.source};{self.target}"]
            self.title = f"/USERS {count:,} users"
        else:
            self.home = os.path.join(work, f"wc-{count}")
            self.source = os.path.join(self.home, "export", f"conf{CONFERENCE}.txt")
            os.makedirs(os.path.dirname(self.source), exist_ok=True)
            generate(helpers["gen_msgs"], count, self.source)
            self.argv = [env["ZANTEX"], f"/MSGS;{self.home};{CONFERENCE};{self.target}"]
            self.title = f"/MSGS {count:,} messages"
        self.floor_argv = [helpers["floor"], kind, self.source, self.floor_target]
        # The message converter's reader fills a 2,048-byte buffer one read at a time.
        self.floor2k_argv = self.floor_argv + ["2048"] if kind == "msgs" else None
        self.cat_argv = ["cat", self.source]

    def clean(self):
        for path in (self.target, self.floor_target, self.cat_target,
                     os.path.join(self.rundir, "utimsgs.txt")):
            if os.path.lexists(path):
                os.unlink(path)
        os.sync()  # nothing of an earlier run is left to write back during this one

    def run_zantex(self, timeout):
        self.clean()
        return run_measured(self.argv, cwd=self.rundir, env=self.env["vars"],
                            stdin_path=self.answer, stdout_path=self.stdout,
                            stderr_path=self.stderr, timeout=timeout)

    def run_floor(self, timeout):
        self.clean()
        return run_measured(self.floor_argv, cwd=self.rundir, timeout=timeout)

    def run_floor2k(self, timeout):
        self.clean()
        return run_measured(self.floor2k_argv, cwd=self.rundir, timeout=timeout)

    def run_cat(self, timeout):
        self.clean()
        return run_measured(self.cat_argv, cwd=self.rundir, stdout_path=self.cat_target,
                            timeout=timeout)

    def output_problem(self, result):
        """Why the zantex run did not produce its output, or None."""
        if not os.path.exists(self.target):
            return "no target file"
        size = os.path.getsize(self.target)
        unit = USER_RECORD if self.kind == "users" else BLOCK
        if size <= unit or size % unit:
            return f"target of {size} bytes"
        if self.kind == "msgs":
            if os.path.exists(os.path.join(self.rundir, "utimsgs.txt")):
                return "utimsgs.txt left behind"
            if not os.path.exists(self.source):
                return "the export tool consumed the source"
        return None


# ---------------------------------------------------------------- full-screen mode in tmux


class Tmux:
    """A private tmux server with an 80x25 window per run and no status line."""

    def __init__(self, work):
        self.name = f"zantex-bench-{os.getpid()}"
        self.work = work
        self.started = False

    def cmd(self, *args, check=True, capture=False):
        return subprocess.run(["tmux", "-L", self.name, "-f", "/dev/null", *args],
                              check=check, capture_output=capture, text=True,
                              env=dict(os.environ, LANG="C.UTF-8"))

    def start(self):
        self.cmd("new-session", "-d", "-s", "hold", "-x", "80", "-y", "25", "cat",
                 ";", "set-option", "-g", "status", "off",
                 ";", "set-option", "-g", "remain-on-exit", "on")
        self.started = True

    def stop(self):
        if self.started:
            socket = self.cmd("display-message", "-p", "#{socket_path}", check=False,
                              capture=True).stdout.strip()
            self.cmd("kill-server", check=False, capture=True)
            if socket.endswith(self.name) and os.path.exists(socket):
                os.unlink(socket)  # the server leaves its socket behind
            self.started = False

    def screen(self, session):
        r = self.cmd("capture-pane", "-p", "-t", session, check=False, capture=True)
        return r.stdout if r.returncode == 0 else ""

    def run(self, conversion, timeout):
        """Runs the conversion full-screen; returns (Result or None, note)."""
        conversion.clean()
        out = os.path.join(conversion.rundir, "fullscreen.result")
        if os.path.exists(out):
            os.unlink(out)
        env = conversion.env["vars"]
        command = ["env", "-u", "CVN", "-u", "CLOCK", "-u", "BOX", "LANG=C.UTF-8",
                   f"PATH={env['PATH']}", f"ZANTEX_EXPORT_LINK={env['ZANTEX_EXPORT_LINK']}",
                   MEASURE["binary"], *MEASURE["cpu"], "-C", conversion.rundir, "-r", out, "--",
                   *conversion.argv]
        session = f"run{int(time.time() * 1000) % 100000000}"
        self.cmd("new-session", "-d", "-s", session, "-x", "80", "-y", "25",
                 " ".join(shlex.quote(c) for c in command))
        size = self.cmd("display-message", "-p", "-t", session,
                        "#{pane_width}x#{pane_height}", capture=True).stdout.strip()
        note = "" if size == "80x25" else f"pane {size}"
        answered = conversion.kind != "users"
        deadline = time.monotonic() + timeout
        # The report answer is typed ahead as soon as the run shows its count, so that no
        # polling delay is timed; if it was lost, it is typed again at the prompt.
        while not os.path.exists(out) and time.monotonic() < deadline:
            text = self.screen(session)
            if not answered and "Processing" in text:
                self.cmd("send-keys", "-t", session, "NUL", "Enter")
                answered = True
                typed_at = time.monotonic()
            elif (conversion.kind == "users" and answered and "report to:" in text
                  and time.monotonic() - typed_at > 2.0):
                self.cmd("send-keys", "-t", session, "NUL", "Enter")
                typed_at = time.monotonic()
                note = (note + "; " if note else "") + "answer typed again at the prompt"
            time.sleep(0.005)
        final = self.screen(session)
        self.cmd("kill-session", "-t", session, check=False, capture=True)
        if not os.path.exists(out):
            with open(os.path.join(conversion.rundir, "fullscreen-timeout.txt"), "w") as f:
                f.write(final)
            return None, "timed out"
        return read_result(out), note


# ---------------------------------------------------------------- reporting


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def median(values):
    return statistics.median(values) if values else float("nan")


def spread(ratios):
    return f"[{min(ratios):.2f}–{max(ratios):.2f}]" if len(ratios) > 1 else "(one run)"


def fmt_s(seconds):
    return f"{seconds * 1000:.1f} ms" if seconds < 1 else f"{seconds:.3f} s"


def fmt_mib(kib):
    return f"{kib / 1024:.2f} MiB"


def machine_line(work):
    cpu = "unknown CPU"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    fs = subprocess.run(["df", "--output=fstype", work], capture_output=True,
                        text=True).stdout.split()[-1:] or ["?"]
    commit = subprocess.run(["git", "-C", ROOT, "rev-parse", "--short", "HEAD"],
                            capture_output=True, text=True).stdout.strip() or "?"
    return (f"Machine: {os.cpu_count()} CPUs (nproc {len(os.sched_getaffinity(0))}), {cpu}, "
            f"Linux {platform.release()}, work directory on {fs[0]}; commit {commit}; "
            f"{time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}")


def verdict(ok, judged):
    if ok is None:
        return "n/a"
    if not judged:
        return "not judged"
    return "yes" if ok else "**no**"


# ---------------------------------------------------------------- the benchmark


def parse_arguments():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--smoke", action="store_true",
                    help="tiny inputs, one run, no tmux: a quick check that everything works")
    ap.add_argument("--size", choices=sorted(SIZES), default=None)
    ap.add_argument("--runs", type=int, default=None, help="paired runs per ratio (default 9)")
    ap.add_argument("--build", default=os.path.join(ROOT, "build"), help="build directory")
    ap.add_argument("--zantex", default=None, help="the program (default BUILD/zantex)")
    ap.add_argument("--work", default=None, help="work directory (default BUILD/bench-work)")
    ap.add_argument("--tmux", choices=("auto", "on", "off"), default=None)
    ap.add_argument("--cpu", default="auto",
                    help="CPU to run every measured command on: a number, auto (the last one "
                         "this process may use) or none")
    ap.add_argument("--syscalls", action="store_true",
                    help="also count system calls per record with strace -c")
    ap.add_argument("--profile", action="store_true",
                    help="also list where zantex spends its time (perf record, one run each)")
    return ap.parse_args()


class Plan:
    """What one benchmark run measures, and where: settled from the arguments."""

    def __init__(self, args):
        self.size = args.size or ("tiny" if args.smoke else "full")
        self.runs = args.runs or (1 if args.smoke else 9)
        self.tmux_mode = args.tmux or ("off" if args.smoke else "auto")
        self.judged = not args.smoke and self.runs >= 5 and self.size == "full"
        self.timeout = 60.0 if self.size == "tiny" else 600.0
        self.build = os.path.abspath(args.build)
        self.zantex = os.path.abspath(args.zantex or os.path.join(self.build, "zantex"))
        self.work = os.path.abspath(args.work or os.path.join(self.build, "bench-work"))
        self.cpu = args.cpu
        self.syscalls = args.syscalls
        self.profile = args.profile


def prepare(plan):
    """The helpers, the measuring settings, the export tool and the inputs of every conversion:
    (large, small, the export tool's note)."""
    helpers = build_helpers(plan.work)
    MEASURE["binary"] = helpers["measure"]
    MEASURE["result"] = os.path.join(plan.work, "measure.result")
    if plan.cpu != "none":
        cpu = max(os.sched_getaffinity(0)) if plan.cpu == "auto" else int(plan.cpu)
        MEASURE["cpu"] = ["-c", str(cpu)]
    tooldir, tool_note = find_export_tool(plan.build, plan.work)
    with open(os.path.join(plan.work, "answer.txt"), "wb") as f:
        f.write(REPORT_ANSWER)
    vars_ = {k: v for k, v in os.environ.items() if k not in ("CVN", "CLOCK", "BOX")}
    vars_["PATH"] = tooldir + os.pathsep + vars_.get("PATH", "/usr/bin:/bin")
    vars_["ZANTEX_EXPORT_LINK"] = "1"
    env = {"ZANTEX": plan.zantex, "vars": vars_}

    users_large, users_small, msgs_large, msgs_small = SIZES[plan.size]
    large = {"users": Conversion("users", users_large, plan.work, helpers, env),
             "msgs": Conversion("msgs", msgs_large, plan.work, helpers, env)}
    small = {"users": Conversion("users", users_small, plan.work, helpers, env),
             "msgs": Conversion("msgs", msgs_small, plan.work, helpers, env)}
    return large, small, tool_note


def warm_up(conversions, timeout, problems, notes):
    """One run of everything first: it warms the page cache and shows whether the conversions
    work at all. Conversions without output go into problems, odd sizes into notes."""
    for conv in conversions:
        r = conv.run_zantex(timeout)
        problem = conv.output_problem(r)
        zsize = os.path.getsize(conv.target) if problem is None else None
        if problem is not None:
            problems[conv.title] = f"{problem} (exit code {r.code}; see {conv.stdout})"
        if conv.run_floor(timeout).code != 0:
            raise SystemExit(f"the floor failed on {conv.source}")
        floor_size = os.path.getsize(conv.floor_target)
        if zsize is not None and zsize != floor_size:
            notes.append(f"{conv.title}: the target has {zsize:,} bytes, the floor's "
                         f"{floor_size:,}: the two do not write the same records")
        conv.run_cat(timeout)
    for title, problem in problems.items():
        log(f"{title}: {problem}")


def paired_rounds(large, runs, timeout):
    """Paired runs in turn, the order rotated from round to round: the samples per program."""
    samples = {k: {"zantex": [], "floor": [], "cat": [], "floor2k": []} for k in large}
    for round_ in range(runs):
        for kind, conv in large.items():
            order = ["zantex", "floor", "cat"] + (["floor2k"] if conv.floor2k_argv else [])
            order = order[round_ % len(order):] + order[:round_ % len(order)]
            for who in order:
                r = getattr(conv, "run_" + who)(timeout)
                samples[kind][who].append(r)
        log(f"round {round_ + 1}/{runs} done")
    return samples


def small_peaks(small, runs, timeout):
    """The median peak memory of each small conversion."""
    return {kind: median([conv.run_zantex(timeout).maxrss_kib for _ in range(runs)])
            for kind, conv in small.items()}


def startup_times(plan):
    """`zantex` without arguments against `true`: (zantex's walls, true's walls, exit code)."""
    rounds = 21 if plan.judged else 3
    walls, true_walls = [], []
    code = None
    for _ in range(rounds):
        r = run_measured([plan.zantex], cwd=plan.work, stdout_path=os.path.join(plan.work, "usage.out"))
        code = r.code
        walls.append(r.wall)
        true_walls.append(run_measured(["true"], cwd=plan.work).wall)
    return walls, true_walls, code


def fullscreen_pairs(plan, large, problems, notes):
    """Plain and full-screen runs in pairs, in a private tmux server: ({kind: (pairs, run
    notes)}, why nothing was measured), or None when tmux was asked for and is missing."""
    if plan.tmux_mode != "off" and shutil.which("tmux"):
        fullscreen = {}
        tmux = Tmux(plan.work)
        try:
            tmux.start()
            for kind, conv in large.items():
                if conv.title in problems:
                    continue
                pairs, run_notes = [], set()
                for round_ in range(plan.runs):
                    plain = conv.run_zantex(plan.timeout)
                    plain_digest = digest(conv.target) if round_ == 0 else None
                    full, note = tmux.run(conv, plan.timeout)
                    if note:
                        run_notes.add(note)
                    if full is None or conv.output_problem(full):
                        run_notes.add("full-screen run produced no output")
                        break
                    if plain_digest is not None and digest(conv.target) != plain_digest:
                        notes.append(f"{conv.title}: full-screen mode wrote a different target "
                                     "than plain mode")
                    pairs.append((plain, full))
                fullscreen[kind] = (pairs, sorted(run_notes))
        finally:
            tmux.stop()
        return fullscreen, ""
    if plan.tmux_mode == "on":
        log("tmux is not installed")
        return None
    return {}, "tmux off" if plan.tmux_mode == "off" else "tmux not installed"


class Measured:
    """Everything the runs gave, for the table."""

    def __init__(self):
        self.problems = {}
        self.notes = []
        self.samples = {}
        self.small_rss = {}
        self.startup = ([], [], None)
        self.fullscreen = {}
        self.fullscreen_note = ""
        self.syscall_rows = []
        self.profile_lines = []


def time_rows(large, m, judged):
    lines = []
    for kind, conv in large.items():
        ok_run = conv.title not in m.problems
        z = [r.wall for r in m.samples[kind]["zantex"]]
        f_ = [r.wall for r in m.samples[kind]["floor"]]
        c = [r.wall for r in m.samples[kind]["cat"]]
        ratios = [a / b for a, b in zip(z, f_)]
        ratio = median(ratios)
        cat_ratio = median([a / b for a, b in zip(z, c)])
        if ok_run:
            lines.append(f"| {conv.title}: time vs floor | ≤ {LIMIT_FLOOR_RATIO} × | "
                         f"{ratio:.2f} × {spread(ratios)} ({fmt_s(median(z))} vs "
                         f"{fmt_s(median(f_))}) | "
                         f"{verdict(ratio <= LIMIT_FLOOR_RATIO, judged)} |")
            lines.append(f"| {conv.title}: time vs `cat` (disk speed) | — | "
                         f"{cat_ratio:.2f} × ({fmt_s(median(c))} for cat) | — |")
            k2 = [r.wall for r in m.samples[kind]["floor2k"]]
            if k2:
                r2 = [a / b for a, b in zip(z, k2)]
                lines.append(f"| {conv.title}: time vs floor reading 2,048-byte pieces | — | "
                             f"{median(r2):.2f} × {spread(r2)} ({fmt_s(median(k2))}) | — |")
        else:
            lines.append(f"| {conv.title}: time vs floor | ≤ {LIMIT_FLOOR_RATIO} × | "
                         f"no output: {m.problems[conv.title]} | n/a |")
    return lines


def memory_rows(large, small, m, judged):
    lines = []
    for kind, conv in large.items():
        if conv.title in m.problems or small[kind].title in m.problems:
            lines.append(f"| {conv.title}: peak RSS | ≤ 8 MiB, flat within 10 % | "
                         f"no output | n/a |")
            continue
        big = median([r.maxrss_kib for r in m.samples[kind]["zantex"]])
        growth = big / m.small_rss[kind] - 1
        lines.append(f"| {conv.title}: peak RSS | ≤ 8 MiB | {fmt_mib(big)} | "
                     f"{verdict(big <= LIMIT_RSS_KIB, judged)} |")
        lines.append(f"| peak RSS {small[kind].title} → {conv.count:,} | ≤ +10 % | "
                     f"{fmt_mib(m.small_rss[kind])} → {fmt_mib(big)} ({growth * 100:+.1f} %) | "
                     f"{verdict(growth <= LIMIT_RSS_GROWTH, judged)} |")
    return lines


def fullscreen_rows(large, m, judged):
    lines = []
    for kind, conv in large.items():
        if kind not in m.fullscreen:
            why = m.fullscreen_note or "no plain output"
            lines.append(f"| {conv.title}: full-screen (tmux 80x25) vs plain | "
                         f"≤ {LIMIT_FULLSCREEN_RATIO} × | not measured ({why}) | n/a |")
            continue
        pairs, run_notes = m.fullscreen[kind]
        if not pairs:
            lines.append(f"| {conv.title}: full-screen (tmux 80x25) vs plain | "
                         f"≤ {LIMIT_FULLSCREEN_RATIO} × | failed: {'; '.join(run_notes)} | n/a |")
            continue
        ratios = [full.wall / plain.wall for plain, full in pairs]
        ratio = median(ratios)
        extra = f"; {'; '.join(run_notes)}" if run_notes else ""
        lines.append(f"| {conv.title}: full-screen (tmux 80x25) vs plain | "
                     f"≤ {LIMIT_FULLSCREEN_RATIO} × | {ratio:.2f} × {spread(ratios)} "
                     f"({fmt_s(median([f.wall for _, f in pairs]))}{extra}) | "
                     f"{verdict(ratio <= LIMIT_FULLSCREEN_RATIO, judged)} |")
    return lines


def startup_row(m, judged):
    walls, true_walls, code = m.startup
    sz, st = median(walls), median(true_walls)
    return (f"| start-up: `zantex` without arguments (exit code {code}) | < 50 ms | "
            f"{fmt_s(sz)} (`true` {fmt_s(st)}) | {verdict(sz < LIMIT_STARTUP_S, judged)} |")


def median_rows(large, m):
    lines = []
    for kind, conv in large.items():
        for who in ("zantex", "floor", "cat", "floor2k"):
            rs = m.samples[kind][who]
            if not rs:
                continue
            name = who if who != "zantex" or conv.title not in m.problems else "zantex (no output)"
            lines.append(f"| {conv.title} | {name} | {fmt_s(median([r.wall for r in rs]))} | "
                         f"{fmt_s(median([r.user for r in rs]))} | "
                         f"{fmt_s(median([r.system for r in rs]))} | "
                         f"{fmt_mib(median([r.maxrss_kib for r in rs]))} |")
    return lines


def results_table(plan, large, small, tool_note, m):
    """The markdown table of every target, the medians per program and the notes."""
    pinned = f"on CPU {MEASURE['cpu'][1]}" if MEASURE["cpu"] else "not pinned to a CPU"
    lines = [f"## Benchmark ({plan.size}, {plan.runs} paired run{'s' if plan.runs != 1 else ''} per ratio)", "",
             machine_line(plan.work), f"Export tool: {tool_note}; measured commands {pinned}.", "",
             "| Target | Limit | Measured | Met |", "|---|---|---|---|"]
    lines += time_rows(large, m, plan.judged)
    lines += memory_rows(large, small, m, plan.judged)
    lines += fullscreen_rows(large, m, plan.judged)
    lines.append(startup_row(m, plan.judged))

    lines += ["", "Ratios are medians of paired runs, [lowest–highest] pair beside them.",
              "", "Medians per program (wall, user CPU, system CPU, peak RSS):", "",
              "| Conversion | Program | Wall | User | System | Peak RSS |",
              "|---|---|---|---|---|---|"]
    lines += median_rows(large, m)
    if m.syscall_rows:
        lines += ["", "System calls per converted record (strace -c -f):", "",
                  "| Conversion | Program | Records | Calls per record | Largest kinds |",
                  "|---|---|---|---|---|", *m.syscall_rows]
    lines += m.profile_lines
    if m.notes:
        lines += ["", "Notes:", *[f"- {n}" for n in m.notes]]
    if not plan.judged:
        lines += ["", "Smoke or short run: nothing is judged."]
    return "\n".join(lines) + "\n"


def write_results(work, table, samples):
    print(table)
    with open(os.path.join(work, "results.md"), "w") as f:
        f.write(table)
    with open(os.path.join(work, "results.json"), "w") as f:
        json.dump({k: {w: [r.as_dict() for r in rs] for w, rs in v.items()}
                   for k, v in samples.items()}, f, indent=1)


def main():
    plan = Plan(parse_arguments())
    os.makedirs(plan.work, exist_ok=True)
    if not os.access(plan.zantex, os.X_OK):
        log(f"no program at {plan.zantex}: build it first")
        return 2
    large, small, tool_note = prepare(plan)

    m = Measured()
    warm_up((*large.values(), *small.values()), plan.timeout, m.problems, m.notes)
    m.samples = paired_rounds(large, plan.runs, plan.timeout)
    m.small_rss = small_peaks(small, plan.runs, plan.timeout)
    m.startup = startup_times(plan)
    fullscreen = fullscreen_pairs(plan, large, m.problems, m.notes)
    if fullscreen is None:
        return 2
    m.fullscreen, m.fullscreen_note = fullscreen
    if plan.syscalls:
        m.syscall_rows = count_syscalls(large, m.problems, plan.timeout)
    if plan.profile:
        m.profile_lines = profile(large, m.problems, plan.timeout)

    write_results(plan.work, results_table(plan, large, small, tool_note, m), m.samples)
    return 1 if m.problems else 0


def count_syscalls(large, problems, timeout):
    """strace -c of one zantex and one floor run per conversion, per converted record."""
    if not shutil.which("strace"):
        return ["| — | — | — | strace not installed | — |"]
    rows = []
    for kind, conv in large.items():
        if conv.title in problems:
            continue
        for who, argv, stdin, target in (
                ("zantex", conv.argv, conv.answer, conv.target),
                ("floor", conv.floor_argv, None, conv.floor_target)):
            conv.clean()
            trace = os.path.join(conv.rundir, f"strace-{who}.txt")
            run_measured(["strace", "-f", "-c", "-o", trace, *argv], cwd=conv.rundir,
                         env=conv.env["vars"], stdin_path=stdin,
                         stdout_path=os.path.join(conv.rundir, f"strace-{who}.out"),
                         timeout=timeout)
            size = os.path.getsize(target) if os.path.exists(target) else 0
            if kind == "users":
                records = max(size // USER_RECORD - 1, 1)
            else:
                records = max(count_messages(conv.source), 1)
            calls = parse_strace(trace)
            total = sum(calls.values())
            top = sorted(calls.items(), key=lambda kv: -kv[1])[:4]
            kinds = ", ".join(f"{name} {n / records:.2f}" for name, n in top)
            rows.append(f"| {conv.title} | {who} | {records:,} | {total / records:.2f} | "
                        f"{kinds} |")
    return rows


def profile(large, problems, timeout):
    """perf record of one zantex run per conversion: the functions with the most samples."""
    if not shutil.which("perf"):
        return ["", "Profile: perf is not installed (valgrind --tool=callgrind does the same, "
                "slower)."]
    lines = []
    for kind, conv in large.items():
        if conv.title in problems:
            continue
        conv.clean()
        data = os.path.join(conv.rundir, "perf.data")
        run_measured(["perf", "record", "-q", "-o", data, "--", *conv.argv], cwd=conv.rundir,
                     env=conv.env["vars"], stdin_path=conv.answer,
                     stdout_path=os.path.join(conv.rundir, "perf.out"),
                     stderr_path=os.path.join(conv.rundir, "perf.err"), timeout=timeout)
        report = subprocess.run(["perf", "report", "-i", data, "--stdio", "--no-children",
                                 "--sort", "dso,sym", "--comm", "zantex"],
                                capture_output=True, text=True).stdout
        top = [line.strip() for line in report.splitlines()
               if line.strip() and not line.lstrip().startswith("#")][:15]
        lines += ["", f"Profile of {conv.title} (perf record, self time, top 15):", "",
                  "```", *top, "```"]
    return lines


def count_messages(path):
    with open(path, "rb") as f:
        return f.read().count(b"\r\n\xff\r\n")


def parse_strace(path):
    calls = {}
    with open(path) as f:
        for line in f:
            parts = line.split()
            # % time, seconds, usecs/call, calls, [errors], syscall
            if len(parts) >= 5 and parts[0][0].isdigit() and parts[-1] != "total":
                try:
                    calls[parts[-1]] = calls.get(parts[-1], 0) + int(parts[3])
                except ValueError:
                    pass
    return calls


if __name__ == "__main__":
    sys.exit(main())
