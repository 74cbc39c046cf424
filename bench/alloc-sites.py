#!/usr/bin/env python3
# Summarises the allocation stacks that launcher_bench prints with BENCH_ALLOC_TRACE set: for each
# traced operation, how many allocations each site makes, named by the innermost frame of our own
# sources (standard-library frames skipped) and the frame that called it.
#   BENCH_ALLOC_TRACE=1 launcher_bench 2> trace.txt; alloc-sites.py launcher_bench trace.txt
import collections
import subprocess
import sys


def symbolise(binary, offsets):
    """addr2line names for offsets in the benchmark binary, one (function, file:line) per offset."""
    if not offsets:
        return {}
    out = subprocess.run(["addr2line", "-f", "-C", "-e", binary] + offsets, capture_output=True, text=True).stdout
    lines = out.split("\n")
    return {o: (lines[2 * i], lines[2 * i + 1].split("/")[-1].split(" ")[0]) for i, o in enumerate(offsets)}


def own(name):
    return name.startswith(("win::", "vcl::", "controls::", "launcher::", "(anonymous namespace)::BM_"))


def ours(binary, frame):
    return frame.rsplit("+", 1)[0].split("/")[-1] == binary.split("/")[-1]


def main(binary, trace):
    operations = collections.OrderedDict()  # title -> list of stacks (first occurrence only)
    current = None
    for line in open(trace):
        line = line.rstrip("\n")
        if line.startswith("== "):
            title = line[3:].split(":")[0]
            current = None if title in operations else operations.setdefault(title, [])
        elif line.startswith("-- ") and current is not None:
            current.append([])
        elif current and "+0x" in line:  # frames only: the program's own messages on stderr are skipped
            current[-1].append(line)
    offsets = sorted({f.rsplit("+", 1)[1] for s in operations.values() for st in s for f in st if ours(binary, f)})
    names = symbolise(binary, offsets)
    for title, stacks in operations.items():
        sites = collections.Counter()
        for st in stacks:
            frames = [names[f.rsplit("+", 1)[1]] for f in st if ours(binary, f)]
            frames = [f for f in frames if own(f[0])]
            site = " <- ".join(fn.split("(")[0] + ("" if loc.startswith("?") else f" ({loc})") for fn, loc in frames[:2])
            site = site or "outside our code"
            sites[site] += 1
        print(f"\n| {title}: {len(stacks)} allocations | count |\n|---|---|")
        for site, n in sites.most_common():
            print(f"| {site} | {n} |")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
