#!/usr/bin/env python3
"""Turns run.sh's results.tsv into the markdown tables of docs/benchmarks.md.

usage: report.py RESULTS.tsv BATCH WIDTH HEIGHT
Rows: kind job tool round wall_s user_s sys_s maxrss_kb. CPU is user + system time.
"""
import statistics
import sys
from collections import defaultdict

NAMES = {"floor": "floor (djpeg \\| cjpeg)", "lumetra": "lumetra run --jobs 1", "lumetra-j1": "lumetra run --jobs 1",
         "lumetra-j2": "lumetra run --jobs 2", "im": "ImageMagick convert", "gm": "GraphicsMagick gm",
         "vips": "libvips vips"}
JOBS = {"a": "A: corner text + shadow, logo 70 %", "b": "B: tiled text 30°, 40 %", "c": "C: A + resize to 2048"}


def spread(values, fmt="{:.2f}"):
    return (fmt + " ({}–{})").format(statistics.median(values), fmt.format(min(values)), fmt.format(max(values)))


def main():
    path, batch, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    runs = defaultdict(list)
    for line in open(path):
        kind, job, tool, _round, wall, user, sys_, rss = line.split("\t")
        runs[(kind, job, tool)].append((float(wall), float(user) + float(sys_), int(rss) / 1024))
    med = lambda key, i: statistics.median(r[i] for r in runs[key])
    decoded_mib = width * height * 3 / 2**20
    out = []
    out.append(f"### One photo ({width} × {height}), single worker: CPU seconds, wall seconds, peak memory\n")
    out.append("Median (min–max) of the rounds. ×floor and ×lumetra are ratios of the median CPU time "
               "(×lumetra above 1: the tool needs that many times lumetra's CPU).\n")
    out.append("| job | tool | CPU s | ×floor | ×lumetra | wall s | peak MiB |")
    out.append("|---|---|---|---|---|---|---|")
    for job in "abc":
        floor = med(("single", job, "floor"), 1)
        ours = med(("single", job, "lumetra"), 1)
        for tool in ["floor", "lumetra", "im", "gm", "vips"]:
            key = ("single", job, tool)
            if key not in runs:
                continue
            cpu = [r[1] for r in runs[key]]
            out.append(f"| {JOBS[job]} | {NAMES[tool]} | {spread(cpu)} | {statistics.median(cpu) / floor:.2f} | "
                       f"{statistics.median(cpu) / ours:.2f} | {spread([r[0] for r in runs[key]])} | "
                       f"{spread([r[2] for r in runs[key]], '{:.0f}')} |")
    out.append(f"\n### Batch of {batch} photos: wall seconds\n")
    out.append("| job | tool | wall s | ×floor | CPU s |")
    out.append("|---|---|---|---|---|")
    for job in "abc":
        floor = med(("batch", job, "floor"), 0)
        for tool in ["floor", "lumetra-j1", "lumetra-j2", "im", "gm", "vips"]:
            key = ("batch", job, tool)
            if key not in runs:
                continue
            wall = [r[0] for r in runs[key]]
            out.append(f"| {JOBS[job]} | {NAMES[tool]} | {spread(wall)} | {statistics.median(wall) / floor:.2f} | "
                       f"{spread([r[1] for r in runs[key]])} |")

    out.append("\n### Targets\n")
    out.append("| target | measured | met |")
    out.append("|---|---|---|")
    def row(text, value, ok):
        out.append(f"| {text} | {value} | {'yes' if ok else '**no**'} |")
    a = lambda tool: med(("single", "a", tool), 1)
    row("job A CPU ≤ 1.3 × floor (one photo, one process each)", f"{a('lumetra') / a('floor'):.2f} ×", a("lumetra") <= 1.3 * a("floor"))
    ab = lambda tool: med(("batch", "a", tool), 1)
    row(f"job A CPU per photo within a batch of {batch} ≤ 1.3 × floor's", f"{ab('lumetra-j1') / ab('floor'):.2f} ×",
        ab("lumetra-j1") <= 1.3 * ab("floor"))
    row("job A ≥ 3 × faster than ImageMagick (CPU)", f"{a('im') / a('lumetra'):.2f} ×", a("im") >= 3 * a("lumetra"))
    row("job A faster than libvips (CPU)", f"{a('vips') / a('lumetra'):.2f} ×", a("vips") > a("lumetra"))
    b = lambda tool: med(("single", "b", tool), 1)
    row("job B CPU ≤ 2.5 × floor", f"{b('lumetra') / b('floor'):.2f} ×", b("lumetra") <= 2.5 * b("floor"))
    for job in "abc":
        j1, j2 = med(("batch", job, "lumetra-j1"), 0), med(("batch", job, "lumetra-j2"), 0)
        row(f"job {job.upper()} batch wall, --jobs 2 ≥ 1.8 × better than --jobs 1", f"{j1 / j2:.2f} ×",
            j1 >= 1.8 * j2)
    limit = 3 * decoded_mib + 64
    mem = med(("single", "a", "lumetra"), 2)
    row(f"job A peak memory ≤ 3 × decoded ({decoded_mib:.0f} MiB) + 64 MiB = {limit:.0f} MiB", f"{mem:.0f} MiB",
        mem <= limit)
    row("job A peak memory below ImageMagick's", f"{mem:.0f} vs {med(('single', 'a', 'im'), 2):.0f} MiB",
        mem < med(("single", "a", "im"), 2))
    print("\n".join(out))


if __name__ == "__main__":
    main()
