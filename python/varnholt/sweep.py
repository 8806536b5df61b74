"""Parameter sweeps: every point of a grid is one simulate() run, a task on a
Dask distributed cluster.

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
import tempfile
import types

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


def run_point(index, point, keep_traces=None):
    """One point, run where it is called (on a worker): its row of the table.

    A block error is the row's status, not a failure of the task; the trace,
    when kept, holds the samples finished before it, as the program's does.
    """
    import varnholt

    try:
        result = varnholt.simulate(**point)
        status = STATUS_OK
    except varnholt.BlockError as error:
        result = error.result
        status = f"{error.identifier}: {error.message}" if error.identifier else error.message
    row = {"point": index, **point}
    if result is None:  # the blocks refused to be set up: no sample at all
        row.update({name: math.nan for name in FIGURES}, samples=0, locked_on=False)
    else:
        row.update({name: result.summary[name] for name in FIGURES})
    row["status"] = status
    if keep_traces is not None and result is not None:
        path = os.path.join(keep_traces, trace_name(index))
        result.to_csv(path)
        row["trace"] = path
    return row


def _table(rows, keep_traces):
    import pandas

    columns = ["point", *PARAMETERS, *FIGURES, "status"] + (["trace"] if keep_traces is not None else [])
    return pandas.DataFrame(rows, columns=columns).drop(columns="point")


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


def sweep(grid, client=None, keep_traces=None, progress=True):
    """Runs every point of `grid` as a task on `client` (a distributed.Client;
    without one, on a local cluster started for the call and closed after).

    Gives a pandas DataFrame in grid order: the point's parameters, the figures
    of its summary, its status ("ok", or the block error's identifier and
    message) and, when `keep_traces` names a directory, its trace file there.
    A task that Dask itself gives up on (a worker that died on it again and
    again) has status "task failed: ..."; every point has its row, once.
    A process runs one simulation at a time (the model library serves one
    caller per process): give workers one thread each.
    """
    from distributed import Client, as_completed

    todo = points(grid)
    if keep_traces is not None:
        keep_traces = os.path.abspath(keep_traces)
        os.makedirs(keep_traces, exist_ok=True)
    own_cluster = own_client = None
    if client is None:
        own_cluster = local_cluster()
        own_client = client = Client(own_cluster)
    futures = []
    try:
        futures = [
            client.submit(run_point, index, point, keep_traces, pure=False)
            for index, point in enumerate(todo)
        ]
        where = {future.key: index for index, future in enumerate(futures)}
        rows = [None] * len(todo)
        shown = _Progress(len(todo), progress)
        for future in as_completed(futures):
            index = where[future.key]
            try:
                rows[index] = future.result()
            except Exception as failure:  # Dask's own failure of the task
                rows[index] = {"point": index, **todo[index], "status": f"task failed: {failure!r}"}
            shown.point_done(rows[index]["status"] == STATUS_OK)
        return _table(rows, keep_traces)
    except BaseException:
        # Stopped (Ctrl-C, a lost scheduler): the points not yet run are not
        # left to a cluster that outlives the call.
        if own_client is None and futures:
            with contextlib.suppress(Exception):  # the scheduler may be gone
                client.cancel(futures)
        raise
    finally:
        if own_client is not None:
            own_client.close()
            own_cluster.close()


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
  --out DIR             where results.csv (and traces/) go
  --keep-traces         also write each point's trace to DIR/traces/
  --quiet               no progress on stderr
  --help                show this text

A plain tcp:// scheduler runs whatever any peer that reaches it sends: use one
on a network you trust, or tls:// with certificates.

exit codes: 0 every point ran, 1 failure (scheduler, files), 2 bad usage,
            3 some point stopped with a block's error (its row says which)
"""

EXIT_OK, EXIT_FAILURE, EXIT_USAGE, EXIT_SIMULATION_ERROR = 0, 1, 2, 3


class UsageError(Exception):
    pass


def parse_arguments(argv):
    """The command line as (grid, options); refusals with the program's texts."""
    from varnholt import _core

    grid = {}
    options = {"scheduler": None, "workers": None, "out": None, "keep_traces": False,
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
    if options["tls"] and (options["scheduler"] is None or not options["scheduler"].startswith("tls://")):
        raise UsageError("--tls-ca-file, --tls-cert and --tls-key go with a tls:// --scheduler")
    return grid, options


def _write_csv_atomically(table, path):
    """results.csv appears whole or not at all, as the program's files do."""
    directory = os.path.dirname(path) or "."
    handle, temporary = tempfile.mkstemp(prefix=".results-", suffix=".csv", dir=directory)
    try:
        with os.fdopen(handle, "w", newline="") as out:
            # Floats as Python writes them: the shortest text that reads back exactly.
            table.to_csv(out, index=False)
        os.chmod(temporary, 0o666 & ~_umask())
        os.replace(temporary, path)
    except BaseException:
        if os.path.exists(temporary):
            os.unlink(temporary)
        raise


def _umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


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

    out = options["out"]
    traces = os.path.join(out, "traces") if options["keep_traces"] else None
    cluster = client = None
    try:
        if options["scheduler"] is None:
            from distributed import Client

            cluster = local_cluster(options["workers"])
            client = Client(cluster)
        else:
            client = _connect(options)
        os.makedirs(out, exist_ok=True)  # once there is a cluster to run on
        table = sweep(todo, client=client, keep_traces=traces, progress=not options["quiet"])
    except (OSError, TimeoutError) as failure:
        print(f"{command}: {failure}", file=sys.stderr)
        return EXIT_FAILURE
    finally:
        if client is not None:
            client.close()
        if cluster is not None:
            cluster.close()

    # A start pose as --q0 takes it.
    table["q0"] = [",".join(repr(float(a)) for a in q) for q in table["q0"]]
    results = os.path.join(out, "results.csv")
    try:
        _write_csv_atomically(table, results)
    except OSError as failure:
        print(f"{command}: cannot write {results}: {failure}", file=sys.stderr)
        return EXIT_FAILURE
    failed = int((table["status"] != STATUS_OK).sum())
    print(f"{command}: {len(table)} points, {failed} with an error; results: {results}")
    return EXIT_SIMULATION_ERROR if failed else EXIT_OK


class _CallableModule(types.ModuleType):
    """varnholt.sweep is both this module (python3 -m varnholt.sweep) and the
    function sweep(): calling the module calls the function."""

    def __call__(self, grid, client=None, keep_traces=None, progress=True):
        return sweep(grid, client=client, keep_traces=keep_traces, progress=progress)


if __name__ == "__main__":
    # Run as the module varnholt.sweep, not as __main__, so that the tasks
    # refer to varnholt.sweep.run_point, which the workers can import.
    from varnholt import sweep as _module

    sys.exit(_module.main())
else:
    sys.modules[__name__].__class__ = _CallableModule
