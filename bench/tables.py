#!/usr/bin/env python3
# Turns Google Benchmark JSON (launcher_bench --benchmark_format=json) into a markdown table: time
# per operation and every counter the benchmark reported.
import json
import sys


def number(v):
    if abs(v) >= 100 or v == int(v):
        return f"{v:,.0f}"
    return f"{v:.2f}"


def main(path):
    data = json.load(open(path))
    ctx = data["context"]
    print(f"Benchmark library: {ctx.get('library_build_type', '?')} build; CPUs {ctx.get('num_cpus')} at "
          f"{ctx.get('mhz_per_cpu')} MHz; load average {', '.join(f'{x:.2f}' for x in ctx.get('load_avg', []))}\n")
    skip = {"name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
            "repetition_index", "threads", "iterations", "real_time", "cpu_time", "time_unit",
            "aggregate_name", "aggregate_unit"}
    print("| benchmark | time per op | CPU per op | iterations | counters |")
    print("|---|---|---|---|---|")
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        unit = b["time_unit"]
        counters = ", ".join(f"{k} {number(v)}" for k, v in b.items() if k not in skip and isinstance(v, (int, float)))
        print(f"| {b['name']} | {b['real_time']:.2f} {unit} | {b['cpu_time']:.2f} {unit} | {b['iterations']} | {counters} |")


if __name__ == "__main__":
    main(sys.argv[1])
