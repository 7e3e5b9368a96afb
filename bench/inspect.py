#!/usr/bin/env python3
"""Benchmark of zantex-inspect over large Corvane message bases.

    python3 bench/inspect.py            # 100 MB and 1 GB bases, five rounds
    python3 bench/inspect.py --smoke    # a small base, one round

Writes the bases into the work directory (build/bench-work/inspect by default) once: a header
block and messages of 2 to 80 blocks with whole-number MBF fields, as the conversion writes
them. Each round times `dd` reading the base in 256 KiB pieces, as the inspector reads it (the
read floor), and zantex-inspect listing,
--check and --json of the same base with standard output to /dev/null, under bench/measure.c
(wall time, CPU, peak resident memory). The figures are medians; the ratio is to the floor of
the same round. Nothing asserts a timing: the exit code is 0 when every run succeeded and the
check found the generated bases sound.
"""
import argparse
import os
import random
import statistics
import struct
import sys

BENCH_DIR = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, BENCH_DIR)
import run  # noqa: E402  (the runner's measuring helpers)

BLOCK = 128
LINE_END = 0xE3


def mbf_single(value):
    """The 4-byte MBF real of a whole number, as the conversion stores it."""
    if value == 0:
        return b"\0\0\0\0"
    sign = 0x80 if value < 0 else 0
    magnitude = abs(value)
    exponent = magnitude.bit_length()
    mantissa = magnitude << (24 - exponent) if exponent <= 24 else magnitude >> (exponent - 24)
    return struct.pack("<I", (mantissa & 0x7FFFFF) | (sign << 16) | ((exponent + 128) << 24))


def message_blob(rng, number):
    lines = [bytes(rng.choice(b"abcdefghij klmnopqrstuvwxyz.,") for _ in range(rng.randrange(0, 80)))
             for _ in range(rng.choice([3, 5, 8, 12, 40, 120]))]
    text = b"".join(line + bytes([LINE_END]) for line in lines)[: 254 * BLOCK]
    if text[-1] != LINE_END:
        text = text[:-1] + bytes([LINE_END])
    blocks = (len(text) + BLOCK - 1) // BLOCK + 1
    text += b" " * ((blocks - 1) * BLOCK - len(text))
    header = bytearray(b" " * BLOCK)
    header[0:1] = b" "
    header[1:5] = mbf_single(number)
    header[5:9] = mbf_single(0)
    header[9] = blocks
    header[10:18] = b"03-14-92"
    header[18:23] = b"09:15"
    header[23:48] = b"ALL".ljust(25)
    header[48:52] = mbf_single(0)
    header[52:57] = b"00:00"
    header[57:58] = b" "
    header[58:83] = b"SYSOP".ljust(25)
    header[83:108] = (b"SUBJECT %d" % number).ljust(25)
    header[108:120] = b" " * 12
    header[120] = 0xE1
    header[121:122] = b" "
    header[122:128] = b"\0" * 6
    return bytes(header) + text


def make_base(path, target_bytes):
    if os.path.exists(path) and os.path.getsize(path) >= target_bytes:
        return
    run.log(f"generating {path}")
    rng = random.Random(17)
    samples = [message_blob(rng, 0) for _ in range(200)]
    size = BLOCK
    number = 0
    with open(path + ".tmp", "wb") as out:
        out.write(b"\0" * BLOCK)  # the header, filled in at the end
        chunk = []
        while size < target_bytes:
            number += 1
            blob = bytearray(samples[number % len(samples)])
            blob[1:5] = mbf_single(number)
            blob[83:108] = (b"SUBJECT %d" % number).ljust(25)
            chunk.append(bytes(blob))
            size += len(blob)
            if len(chunk) == 4096:
                out.write(b"".join(chunk))
                chunk = []
        out.write(b"".join(chunk))
        out.seek(0)
        out.write(mbf_single(number) + mbf_single(1) + mbf_single(number) + mbf_single(0) + b" " * 112)
    os.replace(path + ".tmp", path)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build")
    parser.add_argument("--work", default=None)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--smoke", action="store_true")
    parser.add_argument("--cpu", default="auto", help="CPU for every measured command (a number, auto, none)")
    args = parser.parse_args()
    inspect = os.path.abspath(os.path.join(args.build, "zantex-inspect"))
    if not os.path.exists(inspect):
        print(f"{inspect} is missing: build first", file=sys.stderr)
        return 2
    work = os.path.abspath(args.work or os.path.join(args.build, "bench-work", "inspect"))
    os.makedirs(work, exist_ok=True)
    helpers = run.build_helpers(work)
    run.MEASURE["binary"] = helpers["measure"]
    run.MEASURE["result"] = os.path.join(work, "measure.result")
    if args.cpu != "none":
        cpu = str(os.cpu_count() - 1) if args.cpu == "auto" else args.cpu
        run.MEASURE["cpu"] = ["-c", cpu]

    sizes = [("1 MB", 1 << 20)] if args.smoke else [("100 MB", 100 * 1000 * 1000), ("1 GB", 1000 * 1000 * 1000)]
    rounds = 1 if args.smoke else args.rounds
    ok = True
    rows = []
    for label, target in sizes:
        base = os.path.join(work, f"base-{target}")
        make_base(base, target)
        commands = [("read floor (dd, 256 KiB reads)", ["dd", f"if={base}", "of=/dev/null", "bs=256K", "status=none"]),
                    ("listing", [inspect, "cvnmsgs", base]),
                    ("--check", [inspect, "--check", "cvnmsgs", base]),
                    ("--json", [inspect, "--json", "cvnmsgs", base])]
        results = {name: [] for name, _ in commands}
        for _ in range(rounds):
            for name, argv in commands:
                r = run.run_measured(argv, stdout_path=os.devnull, timeout=1800)
                if r.code not in (0,):
                    ok = False
                results[name].append(r)
        floor = statistics.median(r.wall for r in results[commands[0][0]])
        for name, _ in commands:
            wall = statistics.median(r.wall for r in results[name])
            cpu_s = statistics.median(r.user + r.system for r in results[name])
            rss = max(r.maxrss_kib for r in results[name])
            rows.append(f"| {label} ({os.path.getsize(base) / 1e6:.0f} MB) | {name} | {wall:.3f} s | {cpu_s:.3f} s | "
                        f"{wall / floor:.2f} × | {rss / 1024:.1f} MiB |")
    print("| Base | Command | Wall (median) | CPU | Wall / floor | Peak memory |")
    print("|---|---|---|---|---|---|")
    print("\n".join(rows))
    print(f"\n{rounds} round(s); {run.machine_line(work)}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
