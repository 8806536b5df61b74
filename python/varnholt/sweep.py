"""Parameter sweeps: every point of a grid is one simulate() run; runs of
neighbouring points are grouped into tasks on a Dask distributed cluster.

    varnholt.sweep({"gain": [5, 10, 20, 40], "q0": [(0, 0, 0), (0.3, -1.2, 2)]})

gives a pandas DataFrame, one row per point in grid order. From a shell:

    python3 -m varnholt.sweep --gain 5,10,20,40 --q0 0,0,0 --q0 0.3,-1.2,2 \\
        [--scheduler tcp://HOST:8786] --out DIR

writes DIR/results.csv. Dask runs the tasks; nothing here schedules.
"""

import contextlib
import itertools
import math
import os
import sys
import types

from varnholt._results_file import ResultsFile

# The settings a point may give, with simulate()'s defaults for the rest.
PARAMETERS = {
    "stop_time": 2 * math.pi,
    "step": 1e-3,
    "solver": "rk4",
    "gain": 20.0,
    "q0": (0.0, 0.0, 0.0),
}
# The figures of a run's summary that a row carries, in column order.
FIGURES = (
    "samples",
    "initial_error",
    "final_error",
    "final_time",
    "locked_on",
    "lock_on_time",
    "worst_after_lock_on",
    "worst_steady_error",
)
STATUS_OK = "ok"
# A row's columns: the start pose split into one float column per joint (a
# column of tuples would be of no dtype: it could not be filtered, grouped or
# written to CSV as numbers).
POSE_COLUMNS = ("q0_1", "q0_2", "q0_3")
COLUMN_TYPES = {
    "stop_time": "float64", "step": "float64", "solver": "object", "gain": "float64",
    **{name: "float64" for name in POSE_COLUMNS},
    **{name: "float64" for name in FIGURES}, "samples": "int64", "locked_on": "bool",
    "status": "object",
}
STATUS_TASK_FAILED = "task failed"

# What a task costs, to group points into tasks of some TASK_SECONDS each: the
# seconds of one sample of each solver on one core of this machine (a full
# default revolution, 6284 RK4 samples, takes some 45 ms). A rough figure is
# enough: it sets how many points a task takes, not what they give.
SECONDS_PER_SAMPLE = {"rk4": 7e-6, "euler": 2.5e-6}
TASK_SECONDS = 0.5
# Tasks enough that every worker gets several, so that the last ones to
# finish leave few workers idle.
TASKS_PER_WORKER = 4


def points(grid):
    """The points of a grid, each a dict of every parameter.

    A dict of lists is their product, the last key changing fastest; a list
    of dicts is taken point by point. Unknown parameters and bad settings are
    refused (ValueError, TypeError) before anything runs.
    """
    from varnholt import _core

    if isinstance(grid, dict):
        for name, values in grid.items():
            if isinstance(values, (str, bytes)) or not hasattr(values, "__iter__"):
                raise TypeError(f"grid: {name} takes a list of values, not {values!r}")
        names = list(grid)
        given = [dict(zip(names, combination)) for combination in itertools.product(*grid.values())]
    elif isinstance(grid, (list, tuple)):
        given = list(grid)
        for point in given:
            if not isinstance(point, dict):
                raise TypeError(f"grid: a point is a dict of settings, not {point!r}")
    else:
        raise TypeError("grid: a dict of parameter lists or a list of dicts")
    result = []
    for index, point in enumerate(given):
        for name in point:
            if name not in PARAMETERS:
                raise ValueError(f"point {index}: unknown parameter '{name}' ({', '.join(PARAMETERS)})")
        full = {**PARAMETERS, **point}
        if isinstance(full["q0"], list):
            full["q0"] = tuple(full["q0"])
        try:
            _core.check_settings(**full)
        except (ValueError, TypeError) as refused:
            raise type(refused)(f"point {index}: {refused}") from None
        result.append(full)
    return result


def trace_name(index):
    return f"trace-{index:05d}.csv"


def unrun_row(index, point, status):
    """The row of a point that recorded no sample."""
    return {"point": index, **point, **{name: math.nan for name in FIGURES}, "samples": 0,
            "locked_on": False, "status": status}


def run_point(index, point, keep_traces=None):
    """One point, run where it is called (on a worker): its row of the table.

    A block error is the row's status, not a failure of the task; the trace,
    when kept, holds the samples finished before it, as the program's does.
    A trace that cannot be written raises OSError: the sweep stops and says so.
    """
    import varnholt

    try:
        # Only a trace that is kept needs the samples: the figures are
        # computed as the run goes.
        result = varnholt.simulate(**point, keep_samples=keep_traces is not None)
        status = STATUS_OK
    except varnholt.BlockError as error:
        result = error.result
        status = f"{error.identifier}: {error.message}" if error.identifier else error.message
    if result is None:  # the blocks refused to be set up: no sample at all
        row = unrun_row(index, point, status)
    else:
        row = {"point": index, **point, **{name: result.summary[name] for name in FIGURES},
               "status": status}
    if keep_traces is not None and result is not None:
        path = os.path.join(keep_traces, trace_name(index))
        try:
            result.to_csv(path)
        except OSError as failure:
            raise OSError(f"point {index}: cannot write its trace: {failure}") from None
        row["trace"] = path
    return row


def run_points(first, group, keep_traces=None):
    """A task: the points first, first + 1, ... of `group`, one after the other
    where it is called; their rows."""
    return [run_point(first + k, point, keep_traces) for k, point in enumerate(group)]


def point_seconds(point):
    """The rough cost of a point (see SECONDS_PER_SAMPLE)."""
    samples = point["stop_time"] / point["step"] + 1
    return samples * SECONDS_PER_SAMPLE.get(point["solver"], SECONDS_PER_SAMPLE["rk4"])


def tasks(todo, chunk=None, workers=1):
    """The points grouped into tasks, each (first index, its points), in grid
    order: `chunk` points a task, or, without it, neighbouring points up to
    TASK_SECONDS of work a task, and less where that would leave fewer than
    TASKS_PER_WORKER tasks a worker of the work still to group: the tasks
    shrink towards the end, so that the last round leaves few workers idle."""
    if chunk is not None:
        return [(first, todo[first:first + chunk]) for first in range(0, len(todo), chunk)]
    costs = [point_seconds(p) for p in todo]
    remaining = sum(costs)
    groups, first, spent, target = [], 0, 0.0, 0.0
    for index, cost in enumerate(costs):
        if spent == 0.0:
            target = min(TASK_SECONDS, remaining / (TASKS_PER_WORKER * max(1, workers)))
        spent += cost
        if spent >= target or index == len(todo) - 1:
            groups.append((first, todo[first:index + 1]))
            first, remaining, spent = index + 1, remaining - spent, 0.0
    return groups


def _table(rows, keep_traces):
    """The rows (None for a point not run) as the sweep's DataFrame, in grid
    order, each column of its own type."""
    import pandas

    records = []
    for row in rows:
        if row is None:
            continue
        record = {name: value for name, value in row.items() if name not in ("point", "q0")}
        record.update(zip(POSE_COLUMNS, row["q0"]))
        records.append(record)
    columns = [*COLUMN_TYPES] + (["trace"] if keep_traces is not None else [])
    table = pandas.DataFrame(records, columns=columns)
    if keep_traces is not None and len(table):
        table["trace"] = table["trace"].where(table["trace"].notna(), "")
    return table.astype(COLUMN_TYPES)


class _Progress:
    """Tells on stderr how many points have finished: in place on a terminal,
    else a line at every tenth of the sweep."""

    def __init__(self, total, shown):
        self.total, self.done, self.failed = total, 0, 0
        self.shown = shown
        self.terminal = shown and sys.stderr.isatty()
        self.next_line = 0

    def point_done(self, ok):
        self.done += 1
        self.failed += 0 if ok else 1
        if not self.shown:
            return
        text = f"varnholt sweep: {self.done}/{self.total} points done"
        if self.failed:
            text += f" ({self.failed} with an error)"
        if self.terminal:
            sys.stderr.write("\r" + text + ("\n" if self.done == self.total else ""))
            sys.stderr.flush()
        elif self.done >= self.next_line or self.done == self.total:
            print(text, file=sys.stderr, flush=True)
            self.next_line = self.done + max(1, self.total // 10)


def local_cluster(workers=None):
    """A cluster on this machine for one sweep: one single-threaded worker
    process per core (the model library serves one call at a time per process),
    reachable only from this machine."""
    from distributed import LocalCluster

    return LocalCluster(
        n_workers=workers or os.cpu_count() or 1,
        threads_per_worker=1,
        processes=True,
        host="127.0.0.1",
        dashboard_address=None,
    )


class ClusterLost(ConnectionError):
    """The Dask scheduler went away in the middle of a sweep."""


class Interrupted(KeyboardInterrupt):
    """A sweep stopped by Ctrl-C; `table` holds the rows of the points that
    had finished, in grid order, and `total` the number of points."""

    def __init__(self, table, total):
        super().__init__(f"interrupted with {len(table)} of {total} points done")
        self.table, self.total = table, total


def _worker_count(client):
    try:
        return max(1, len(client.scheduler_info().get("workers", {})))
    except Exception:  # not reached yet: the grouping takes one worker
        return 1


def sweep(grid, client=None, keep_traces=None, progress=True, chunk=None):
    """Runs every point of `grid` on `client` (a distributed.Client; without
    one, on a local cluster started for the call and closed after).

    Neighbouring points are grouped into tasks: `chunk` points a task, or,
    without it, some half a second of work a task and several tasks a worker.
    Rows come back as their tasks finish (the progress counts points), and the
    client keeps only the rows: with `keep_traces` each trace is written where
    its task runs, to that directory, which the workers must reach.

    Gives a pandas DataFrame in grid order: the point's parameters (the start
    pose as q0_1, q0_2, q0_3), the figures of its summary, its status ("ok",
    or the block error's identifier and message) and, with `keep_traces`, its
    trace file. A task that Dask itself gives up on (a worker that died on it
    again and again) is run again point by point; a point that still fails has
    status "task failed: ..."; every point has its row, once.

    Raises ClusterLost when the scheduler goes away, OSError when a trace
    cannot be written, and Interrupted (a KeyboardInterrupt that holds the
    finished rows) on Ctrl-C. A process runs one simulation at a time (the
    model library serves one caller per process): give workers one thread each.
    """
    import asyncio
    import concurrent.futures

    from distributed import as_completed
    from distributed.scheduler import KilledWorker

    todo = points(grid)
    if chunk is not None and (isinstance(chunk, bool) or not isinstance(chunk, int) or chunk < 1):
        raise ValueError(f"chunk: {chunk!r} is not a number of points (1 or more)")
    if keep_traces is not None:
        keep_traces = os.path.abspath(keep_traces)
        os.makedirs(keep_traces, exist_ok=True)
    own_cluster = own_client = None
    if client is None:
        from distributed import Client

        own_cluster = local_cluster()
        own_client = client = Client(own_cluster)
    rows = [None] * len(todo)
    pending = {}
    shown = _Progress(len(todo), progress)
    try:
        def submit(first, group):
            future = client.submit(run_points, first, group, keep_traces, pure=False)
            pending[future.key] = (first, group, future)
            return future

        # The tasks go to the scheduler in one message: one submit a task
        # costs the client a millisecond or so each, and the workers wait
        # for the first of theirs while the rest are still being sent.
        grouped = tasks(todo, chunk, _worker_count(client))
        futures = client.map(run_points, [first for first, _ in grouped], [group for _, group in grouped],
                             [keep_traces] * len(grouped), pure=False)
        for (first, group), future in zip(grouped, futures):
            pending[future.key] = (first, group, future)
        running = as_completed(futures)
        for future in _as_they_finish(running, client):
            first, group, _ = pending.pop(future.key)
            try:
                done = future.result()
            except KilledWorker as failure:
                if len(group) > 1:  # again, point by point: only the culprit fails
                    for k, point in enumerate(group):
                        running.add(submit(first + k, [point]))
                    continue
                done = [unrun_row(first, group[0], f"{STATUS_TASK_FAILED}: {failure!r}")]
            except (Exception, asyncio.CancelledError, concurrent.futures.CancelledError) as failure:
                # A task cancelled under a sweep that cancels nothing: the
                # scheduler is gone (or restarted), and its tasks with it.
                cancelled = isinstance(failure, (asyncio.CancelledError, concurrent.futures.CancelledError))
                if cancelled or client.status not in ("running", "connecting"):
                    raise ClusterLost(f"lost the Dask scheduler ({type(failure).__name__})") from None
                raise
            future.release()
            for k, row in enumerate(done):
                rows[first + k] = row
                shown.point_done(row["status"] == STATUS_OK)
        return _table(rows, keep_traces)
    except KeyboardInterrupt:
        _cancel(client, own_client, pending)
        raise Interrupted(_table(rows, keep_traces), len(todo)) from None
    except BaseException:
        # Stopped (a lost scheduler, a failed write): the points not yet run
        # are not left to a cluster that outlives the call.
        _cancel(client, own_client, pending)
        raise
    finally:
        if own_client is not None:
            own_client.close()
            own_cluster.close()


def _as_they_finish(running, client):
    """The futures of `running` (a distributed.as_completed) as they finish,
    or ClusterLost as soon as the client has lost its scheduler: left to
    itself, as_completed would wait the client's whole reconnect timeout
    before the futures were cancelled, though none of them can come back
    from a scheduler that restarts."""
    import time

    while True:
        while not running.has_ready():
            if running.is_empty():
                return
            if client.status not in ("running", "newly-created"):
                raise ClusterLost("lost the Dask scheduler (the connection to it closed)")
            time.sleep(0.01)
        yield next(running)


def _cancel(client, own_client, pending):
    # Not on a lost scheduler: the cancel would wait the whole connect timeout
    # for a scheduler to tell, and the tasks went with it anyway.
    if own_client is None and pending and client.status == "running":
        with contextlib.suppress(Exception):  # the scheduler may be gone
            client.cancel([future for _, _, future in pending.values()])


# --- command line -------------------------------------------------------------

USAGE = """\
usage: python3 -m varnholt.sweep [options] --out DIR

Runs the Varnholt arm's tracking loop for every combination of the values
given (the product of the lists), each point a task on a Dask cluster, and
writes one row per point to DIR/results.csv.

  --stop-time T,...     stop times in seconds (default 2*pi)
  --step H,...          fixed steps in seconds, > 0 (default 0.001)
  --solver NAME,...     rk4 or euler (default rk4)
  --gain K,...          feedback gains (default 20)
  --q0 Q1,Q2,Q3         a start pose in radians; give --q0 once per pose
                        (default 0,0,0); nan is accepted
  --scheduler ADDRESS   a running Dask scheduler (tcp://HOST:8786, or tls://
                        with --tls-ca-file, --tls-cert and --tls-key); without
                        it a local cluster of one worker per core is started
  --workers N           the local cluster's worker count
  --chunk N             N points a task (default: some 0.5 s of work a task,
                        several tasks a worker)
  --out DIR             where results.csv (and traces/) go
  --keep-traces         also write each point's trace to DIR/traces/ (written
                        by the workers: DIR must be theirs to reach too)
  --quiet               no progress on stderr
  --help                show this text

A plain tcp:// scheduler runs whatever any peer that reaches it sends: use one
on a network you trust, or tls:// with certificates.

results.csv is written whole or not at all; on Ctrl-C it holds the points
that were done, and says so. Its start poses are the columns q0_1, q0_2, q0_3.

exit codes: 0 every point ran, 1 failure (the scheduler lost or unreachable,
            a file not written, points Dask gave up on, Ctrl-C), 2 bad usage,
            3 some point stopped with a block's error (its row says which)
"""

EXIT_OK, EXIT_FAILURE, EXIT_USAGE, EXIT_SIMULATION_ERROR = 0, 1, 2, 3


class UsageError(Exception):
    pass


def parse_arguments(argv):
    """The command line as (grid, options); refusals with the program's texts."""
    from varnholt import _core

    grid = {}
    options = {"scheduler": None, "workers": None, "chunk": None, "out": None, "keep_traces": False,
               "quiet": False, "help": False, "tls": {}}
    lists = {"--stop-time": "stop_time", "--step": "step", "--gain": "gain"}
    checks = {"--stop-time": "stop_time", "--step": "step", "--gain": ""}
    i = 0
    while i < len(argv):
        name, inline = argv[i], None
        if name.startswith("--") and "=" in name:
            name, inline = name.split("=", 1)

        def value():
            nonlocal i
            if inline is not None:
                return inline
            if i + 1 >= len(argv):
                raise UsageError(f"{name} needs a value")
            i += 1
            return argv[i]

        if name in ("--help", "-h"):
            options["help"] = True
        elif name in ("--keep-traces", "--quiet"):
            if inline is not None:
                raise UsageError(f"{name} takes no value")
            options[name[2:].replace("-", "_")] = True
        elif name in lists:
            texts = value().split(",")
            try:
                grid[lists[name]] = [_core.parse_number(name, t, checks[name]) for t in texts]
            except ValueError as refused:
                raise UsageError(str(refused)) from None
        elif name == "--solver":
            try:
                grid["solver"] = [_core.parse_solver(name, t) for t in value().split(",")]
            except ValueError as refused:
                raise UsageError(str(refused)) from None
        elif name == "--q0":
            try:
                grid.setdefault("q0", []).append(_core.parse_start_pose(name, value()))
            except ValueError as refused:
                raise UsageError(str(refused)) from None
        elif name == "--scheduler":
            options["scheduler"] = value()
        elif name in ("--tls-ca-file", "--tls-cert", "--tls-key"):
            options["tls"][name[2:].replace("-", "_")] = value()
        elif name == "--workers":
            text = value()
            if not text.isdigit() or int(text) < 1:
                raise UsageError(f"--workers: '{text}' is not a worker count (1 or more)")
            options["workers"] = int(text)
        elif name == "--chunk":
            text = value()
            if not text.isdigit() or int(text) < 1:
                raise UsageError(f"--chunk: '{text}' is not a number of points (1 or more)")
            options["chunk"] = int(text)
        elif name == "--out":
            options["out"] = value()
            if not options["out"]:
                raise UsageError("--out needs a directory")
        else:
            raise UsageError(f"unknown option '{argv[i]}'")
        i += 1
    if options["help"]:
        return grid, options
    if options["out"] is None:
        raise UsageError("--out DIR is needed: results.csv goes there")
    if options["scheduler"] is not None and options["workers"] is not None:
        raise UsageError("--workers is for the local cluster; it cannot be given with --scheduler")
    if options["scheduler"] is not None:
        _check_scheduler_address(options["scheduler"])
    if options["tls"] and (options["scheduler"] is None or not options["scheduler"].startswith("tls://")):
        raise UsageError("--tls-ca-file, --tls-cert and --tls-key go with a tls:// --scheduler")
    return grid, options


def _quiet_dask_logs():
    """The command says in its own words what went wrong (a lost scheduler, a
    failed write): Dask's own log of it, tracebacks and all, stays quiet.

    Importing distributed gives some of its loggers and tornado's levels of
    their own (distributed.client WARNING, tornado.application ERROR), so
    quieting the parent alone leaves a lost scheduler's reconnect errors and
    tornado's callback tracebacks on stderr: every logger of the two trees is
    set, after the import that makes them.
    """
    import logging

    import distributed  # noqa: F401  (configures its loggers on import)

    for name in ("distributed", "tornado", *logging.root.manager.loggerDict):
        if name.split(".")[0] in ("distributed", "tornado"):
            logging.getLogger(name).setLevel(logging.CRITICAL)
    # And the root: distributed logs some errors under the name of whichever
    # module its coroutine's frame is in (asyncio's, say), which no handler
    # of Dask's covers, so Python's last-resort handler would print them.
    logging.getLogger().setLevel(logging.CRITICAL)


def _check_scheduler_address(address):
    """A scheduler's address of a protocol this Dask speaks (HOST:PORT is tcp://)."""
    from distributed.comm.registry import get_backend

    scheme = address.split("://", 1)[0] if "://" in address else "tcp"
    try:
        get_backend(scheme)
    except ValueError:
        raise UsageError(f"--scheduler: '{address}' is no scheduler address (tcp://HOST:PORT or "
                         f"tls://HOST:PORT)") from None
    if not address.split("://", 1)[-1]:
        raise UsageError(f"--scheduler: '{address}' names no host")


def _connect(options):
    from distributed import Client

    if options["tls"]:
        from distributed.security import Security

        security = Security(tls_ca_file=options["tls"].get("tls_ca_file"),
                            tls_client_cert=options["tls"].get("tls_cert"),
                            tls_client_key=options["tls"].get("tls_key"),
                            require_encryption=True)
        return Client(options["scheduler"], security=security, timeout=30)
    return Client(options["scheduler"], timeout=30)


def main(argv=None):
    argv = sys.argv[1:] if argv is None else argv
    command = "varnholt sweep"
    try:
        grid, options = parse_arguments(argv)
    except UsageError as refused:
        print(f"{command}: {refused}\n(see python3 -m varnholt.sweep --help)", file=sys.stderr)
        return EXIT_USAGE
    if options["help"]:
        sys.stdout.write(USAGE)
        return EXIT_OK
    try:
        todo = points(grid or {"gain": [PARAMETERS["gain"]]})
    except (ValueError, TypeError) as refused:
        print(f"{command}: {refused}", file=sys.stderr)
        return EXIT_USAGE

    _quiet_dask_logs()
    out = options["out"]
    results_path = os.path.join(out, "results.csv")
    traces = os.path.join(out, "traces") if options["keep_traces"] else None
    cluster = client = results = None
    scheduler_lost = False
    try:
        # The output first: a sweep that could not keep its results does not run.
        try:
            os.makedirs(out, exist_ok=True)
            results = ResultsFile(results_path, [*COLUMN_TYPES] + (["trace"] if traces else []))
        except OSError as failure:
            print(f"{command}: cannot write {results_path}: {failure}", file=sys.stderr)
            return EXIT_FAILURE
        try:
            if options["scheduler"] is None:
                from distributed import Client

                cluster = local_cluster(options["workers"])
                client = Client(cluster)
            else:
                client = _connect(options)
        except Exception as failure:
            where = options["scheduler"] or "a local cluster"
            print(f"{command}: cannot start or reach {where}: {failure}", file=sys.stderr)
            return EXIT_FAILURE
        try:
            table = sweep(todo, client=client, keep_traces=traces, progress=not options["quiet"],
                          chunk=options["chunk"])
        except Interrupted as stopped:
            results.commit(stopped.table)
            print(f"{command}: interrupted: {len(stopped.table)} of {stopped.total} points were done; "
                  f"{results_path} holds those", file=sys.stderr)
            return EXIT_FAILURE
        except ClusterLost as lost:
            print(f"{command}: {lost}; nothing written", file=sys.stderr)
            scheduler_lost = True
            return EXIT_FAILURE
        except OSError as failure:
            print(f"{command}: {failure}; nothing written", file=sys.stderr)
            return EXIT_FAILURE
        try:
            results.commit(table)
        except OSError as failure:
            print(f"{command}: cannot write {results_path}: {failure}", file=sys.stderr)
            return EXIT_FAILURE
    except KeyboardInterrupt:
        print(f"{command}: interrupted before the sweep began; nothing written", file=sys.stderr)
        return EXIT_FAILURE
    finally:
        if results is not None:
            results.abandon()
        if client is not None:
            # A lost scheduler is not waited for: the client would try to
            # reconnect for its whole connect timeout before it closed.
            client.close(**({"timeout": 2} if scheduler_lost else {}))
        if cluster is not None:
            cluster.close()

    failed = int((table["status"] != STATUS_OK).sum())
    lost = int(table["status"].str.startswith(STATUS_TASK_FAILED).sum())
    print(f"{command}: {len(table)} points, {failed} with an error; results: {results_path}")
    if lost:
        print(f"{command}: {lost} point(s) not run: Dask gave up on their tasks (workers that died)",
              file=sys.stderr)
        return EXIT_FAILURE
    return EXIT_SIMULATION_ERROR if failed else EXIT_OK


class _CallableModule(types.ModuleType):
    """varnholt.sweep is both this module (python3 -m varnholt.sweep) and the
    function sweep(): calling the module calls the function."""

    def __call__(self, grid, client=None, keep_traces=None, progress=True, chunk=None):
        return sweep(grid, client=client, keep_traces=keep_traces, progress=progress, chunk=chunk)


if __name__ == "__main__":
    # Run as the module varnholt.sweep, not as __main__, so that the tasks
    # refer to varnholt.sweep.run_point, which the workers can import.
    from varnholt import sweep as _module

    sys.exit(_module.main())
else:
    sys.modules[__name__].__class__ = _CallableModule
