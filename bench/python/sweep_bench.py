"""Benchmark: a 512-point sweep on local Dask clusters of W single-threaded
worker processes, W = 1, 2, 4, 8 and one per core, against the serial loop in
one process; the speed-ups beside their targets (0.9·W up to 8 workers, 0.8·W
on every core), and Dask's own cost of a task on each cluster.

    PYTHONPATH=build/python /usr/bin/python3 bench/python/sweep_bench.py \\
        [--points 512] [--repeat 1] [--chunk N]

The sweep groups its points into tasks (automatic size unless --chunk): with
one point a task (--chunk 1) Dask's per-task cost, of the size of a point,
is what stands between the workers and their speed-up.

Each figure is the best of --repeat sweeps, on a cluster started beforehand
and warmed up (its workers have imported the package and loaded the model
library), so that it measures the sweep, not the cluster's start. The serial
loop is timed before the first cluster and after the last: the machine is
shared, and the two tell how steady its load was. The load average is printed
with every figure.
"""

import argparse
import os
import time

from distributed import Client, get_task_stream, wait

import varnholt
from varnholt import sweep as sweeping

TARGET_UP_TO_8, TARGET_ALL_CORES = 0.9, 0.8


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


def nothing(i):
    return i


def task_overhead(client, tasks=2000):
    """Seconds of Dask's own work per task: tasks that do nothing, all at once."""
    began = time.perf_counter()
    wait(client.map(nothing, range(tasks), pure=False))
    return (time.perf_counter() - began) / tasks


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--points", type=int, default=512)
    parser.add_argument("--repeat", type=int, default=1)
    parser.add_argument("--chunk", type=int, default=None)
    args = parser.parse_args()
    points = grid(args.points)
    cores = os.cpu_count() or 1

    def serial_loop():
        for i, p in enumerate(points):
            sweeping.run_point(i, p)

    load = lambda: f"{os.getloadavg()[0]:.1f}"  # noqa: E731
    serial = best(args.repeat, serial_loop)
    print(f"{len(points)} points, chunk {args.chunk or 'automatic'}, {cores} cores; serial loop "
          f"{serial:.2f} s ({serial / len(points) * 1e3:.1f} ms a point), load {load()}")
    print("(point ms: a point as the workers computed it, against the serial loop's; busy: the")
    print(" share of the W workers' time spent computing points. Where busy is near 1 and point ms")
    print(" above the serial loop's, the workers had less than a core each: the machine's load)")
    print(f"{'W':>3} {'tasks':>6} {'sweep s':>8} {'speed-up':>9} {'target':>7} {'':>5} {'/W':>5} "
          f"{'point ms':>9} {'busy':>5} {'Dask ms/task':>13} {'load':>5}")
    missed = 0
    for workers in sorted({1, 2, 4, 8, cores}):
        if workers > cores:
            continue
        cluster = sweeping.local_cluster(workers)
        client = Client(cluster)
        try:
            client.wait_for_workers(workers)
            varnholt.sweep(grid(workers), client=client, progress=False)  # warm-up
            took = best(args.repeat, lambda: varnholt.sweep(points, client=client, progress=False,
                                                            chunk=args.chunk))
            # Once more, watched: how long the tasks themselves computed.
            with get_task_stream(client) as stream:
                varnholt.sweep(points, client=client, progress=False, chunk=args.chunk)
            computed = sum(s["stop"] - s["start"] for task in stream.data for s in task["startstops"]
                           if s["action"] == "compute" and task["key"].startswith("run_points"))
            overhead = task_overhead(client)
        finally:
            client.close()
            cluster.close()
        speedup = serial / took
        target = (TARGET_UP_TO_8 if workers <= 8 else TARGET_ALL_CORES) * workers
        met = speedup >= target
        missed += not met
        tasks = len(sweeping.tasks(sweeping.points(points), args.chunk, workers))
        print(f"{workers:>3} {tasks:>6} {took:>8.2f} {speedup:>9.2f} {target:>7.2f} "
              f"{'met' if met else 'MISS':>5} {speedup / workers:>5.2f} {computed / len(points) * 1e3:>9.1f} "
              f"{computed / (workers * took):>5.2f} {overhead * 1e3:>13.2f} {load():>5}")
    again = best(args.repeat, serial_loop)
    print(f"serial loop again: {again:.2f} s ({(again / serial - 1) * 100:+.0f}% against the first), "
          f"load {load()}")
    print(f"{missed} target(s) missed")


if __name__ == "__main__":
    main()
