"""Benchmark: a 64-point sweep on a local Dask cluster of W single-threaded
worker processes against the serial loop in one process, W = 1, 2, 4 and one
per core; and simulations per second per core against the varnholt program's
own rate (a whole `varnholt simulate --no-plot` process per simulation).

    PYTHONPATH=build/python VARNHOLT_PROGRAM=build/varnholt \\
        /usr/bin/python3 bench/python/sweep_bench.py [--points 64] [--repeat 3]

Each figure is the best of --repeat sweeps, on a cluster started beforehand
and warmed up (its workers have imported the package and loaded the model
library), so that it measures the sweep, not the cluster's start. The machine's
load average is printed with the figures: the machine is shared, and a loaded
machine gives fewer cores than it has.
"""

import argparse
import math
import os
import shutil
import subprocess
import tempfile
import time

from distributed import Client, get_task_stream

import varnholt
from varnholt import sweep as sweeping


def grid(points):
    # Points of equal cost (a full default revolution each), the gains spread.
    return [{"gain": 5.0 + 35.0 * i / max(1, points - 1)} for i in range(points)]


def best(repeat, run):
    times = []
    for _ in range(repeat):
        began = time.perf_counter()
        run()
        times.append(time.perf_counter() - began)
    return min(times)


def program_rate(program, runs):
    out = tempfile.mkdtemp(prefix="varnholt-bench-")
    try:
        began = time.perf_counter()
        for _ in range(runs):
            subprocess.run([program, "simulate", "--no-plot", "--out", out], check=True,
                           stdout=subprocess.DEVNULL)
        return runs / (time.perf_counter() - began)
    finally:
        shutil.rmtree(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--points", type=int, default=64)
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    points = grid(args.points)
    cores = os.cpu_count() or 1

    program = os.environ.get("VARNHOLT_PROGRAM") or shutil.which("varnholt")
    if program:
        rate = program_rate(program, 20)
        print(f"program: {rate:.1f} simulations/s (varnholt simulate --no-plot, one process each)")
    else:
        rate = None
        print("program: not found (set VARNHOLT_PROGRAM): no comparison with its rate")

    def serial_loop():
        for i, p in enumerate(points):
            sweeping.run_point(i, p)

    print(f"load average before the sweeps: {' '.join(f'{x:.1f}' for x in os.getloadavg())} "
          f"on {cores} cores")
    print("(the serial loop is timed again right before each W, so that both see the same load)")
    print()
    print("(point ms: one point in the serial loop; task ms: one point as a task on a worker,")
    print(" its computation alone: where it exceeds the point, the workers got less of a core)")
    print(f"{'W':>3} {'serial s':>9} {'sweep s':>8} {'speed-up':>9} {'/W':>6} {'sims/s':>8} "
          f"{'sims/s/core':>12} {'vs program':>11} {'point ms':>10} {'task ms':>8} {'load':>6}")
    for workers in sorted({1, 2, 4, cores}):
        serial = best(args.repeat, serial_loop)
        cluster = sweeping.local_cluster(workers)
        client = Client(cluster)
        try:
            client.wait_for_workers(workers)
            varnholt.sweep(grid(workers), client=client, progress=False)  # warm-up
            took = best(args.repeat, lambda: varnholt.sweep(points, client=client, progress=False))
            # One more, watched: how long the tasks themselves computed.
            with get_task_stream(client) as stream:
                varnholt.sweep(points, client=client, progress=False)
            computed = [end - begin for task in stream.data for (kind, begin, end) in
                        ((s["action"], s["start"], s["stop"]) for s in task["startstops"]) if kind == "compute"]
        finally:
            client.close()
            cluster.close()
        speedup = serial / took
        per_core = len(points) / took / workers
        versus = f"{per_core / rate:.2f}x" if rate else "-"
        task = sum(computed) / len(computed) * 1e3
        print(f"{workers:>3} {serial:>9.3f} {took:>8.3f} {speedup:>9.2f} {speedup / workers:>6.2f} "
              f"{len(points) / took:>8.1f} {per_core:>12.1f} {versus:>11} "
              f"{serial / len(points) * 1e3:>10.1f} {task:>8.1f} {os.getloadavg()[0]:>6.1f}")


if __name__ == "__main__":
    main()
