"""varnholt.sweep on a LocalCluster of worker processes, and the sweep's
command line: every row is the serial run of its point."""

import csv
import math
import os
import re
import signal
import subprocess
import sys

import pandas
import pytest
from distributed import Client, LocalCluster

import varnholt
from varnholt import sweep as sweeping

NAN_POSE = "Coder:MATLAB:svd_matrixWithNaNInf: SVD of a matrix containing NaN or Inf is not supported."


def same_value(a, b):
    if isinstance(a, dict) and isinstance(b, dict):
        return a.keys() == b.keys() and all(same_value(a[k], b[k]) for k in a)
    if isinstance(a, tuple) and isinstance(b, tuple):
        return len(a) == len(b) and all(same_value(x, y) for x, y in zip(a, b))
    if isinstance(a, float) and isinstance(b, float):
        return (math.isnan(a) and math.isnan(b)) or a == b
    return a == b


def row_point(row):
    """The settings of a table's row, the start pose joined again."""
    point = {name: row[name] for name in sweeping.PARAMETERS if name != "q0"}
    point["q0"] = tuple(float(row[name]) for name in sweeping.POSE_COLUMNS)
    return point


def assert_rows_are_serial_runs(table, grid_points, keep_traces=None):
    assert len(table) == len(grid_points)
    for index, (row, point) in enumerate(zip(table.to_dict("records"), grid_points)):
        serial = sweeping.run_point(index, point)
        assert same_value(row_point(row), point), index
        for name, value in serial.items():
            if name in ("point", "q0"):
                continue
            assert same_value(row[name], value), (index, name, row[name], value)
        if keep_traces is not None:
            assert row["trace"] == os.path.join(keep_traces, sweeping.trace_name(index))


@pytest.fixture(scope="module")
def client():
    cluster = LocalCluster(n_workers=4, threads_per_worker=1, processes=True, host="127.0.0.1",
                           dashboard_address=None)
    c = Client(cluster)
    yield c
    c.close()
    cluster.close()


def test_a_sweep_of_48_points_equals_the_serial_runs(client, tmp_path):
    grid = {
        "gain": [0.0, 5.0, 20.0, 40.0],
        "solver": ["rk4", "euler"],
        "q0": [(0.0, 0.0, 0.0), (0.3, -1.2, 2.0), (math.nan, 0.0, 0.0)],
        "stop_time": [0.4, 1.0],
    }
    traces = str(tmp_path / "traces")
    table = varnholt.sweep(grid, client=client, keep_traces=traces, progress=False)
    grid_points = sweeping.points(grid)
    assert len(grid_points) == 48
    # Grid order: the last parameter changes fastest.
    assert list(table["stop_time"][:2]) == [0.4, 1.0] and list(table["gain"][:12]) == [0.0] * 12
    assert_rows_are_serial_runs(table, grid_points, keep_traces=traces)
    # The NaN start pose reports the block's error in its row; the others ran.
    nan_rows = table[table["q0_1"].isna()]
    assert len(nan_rows) == 16 and set(nan_rows["status"]) == {NAN_POSE}
    assert set(table["status"]) == {"ok", NAN_POSE}
    # A kept trace is the trace of that point, as simulate writes it.
    row = table.iloc[7]
    varnholt.simulate(**row_point(row)).to_csv(tmp_path / "again.csv")
    assert (tmp_path / "again.csv").read_bytes() == open(row["trace"], "rb").read()


@pytest.mark.parametrize("chunk", [1, 7, None])
def test_points_grouped_into_tasks_give_the_serial_rows_in_grid_order(client, chunk, capfd,
                                                                     monkeypatch):
    grid = {"gain": [2.0, 9.0, 30.0], "q0": [(0.0, 0.0, 0.0), (math.nan, 0.0, 0.0)],
            "solver": ["rk4", "euler"], "stop_time": [0.05, 0.2]}
    grid_points = sweeping.points(grid)
    submitted = []
    map_tasks = client.map
    monkeypatch.setattr(client, "map", lambda *a, **k: submitted.extend(a[2]) or map_tasks(*a, **k))
    table = varnholt.sweep(grid, client=client, chunk=chunk)
    assert_rows_are_serial_runs(table, grid_points)
    expected = len(sweeping.tasks(grid_points, chunk, workers=4))
    assert len(submitted) == expected == {1: 24, 7: 4}.get(chunk, expected)
    if chunk is None:  # the short points share tasks, but every worker gets several
        assert 4 <= expected < 24
    # The progress counts points, not tasks.
    assert capfd.readouterr().err.splitlines()[-1] == "varnholt sweep: 24/24 points done (12 with an error)"


def test_the_rows_keep_their_columns_types_when_points_fail(client):
    grid = {"q0": [(0.0, 0.0, 0.0), (math.nan, 0.0, 0.0)], "stop_time": [0.01]}
    table = varnholt.sweep(grid, client=client, progress=False)
    # A point that Dask gave up on has no sample either.
    lost = sweeping._table([sweeping.unrun_row(0, sweeping.points(grid)[0], "task failed: x")], None)
    for frame in (table, lost):
        types = {name: str(frame[name].dtype) for name in frame}
        assert types == {**{n: "float64" for n in frame}, "solver": "object", "status": "object",
                         "samples": "int64", "locked_on": "bool"}
    assert list(table["samples"]) == [11, 0] and list(table.columns[4:7]) == ["q0_1", "q0_2", "q0_3"]


def test_a_list_of_points_keeps_its_order(client):
    grid = [{"gain": 40.0, "stop_time": 0.2}, {"step": 0.002, "stop_time": 0.3}, {"stop_time": 0.1}]
    table = varnholt.sweep(grid, client=client, progress=False)
    assert list(table["stop_time"]) == [0.2, 0.3, 0.1]
    assert_rows_are_serial_runs(table, sweeping.points(grid))


@pytest.mark.parametrize("grid,error,text", [
    ({"gains": [1.0]}, ValueError, "point 0: unknown parameter 'gains' (stop_time, step, solver, gain, q0)"),
    ({"gain": [1.0, "x"]}, TypeError, "point 1: gain: 'x' is not a finite number"),
    ({"step": [0.0]}, ValueError, "point 0: step must be greater than zero"),
    ({"gain": 20.0}, TypeError, "grid: gain takes a list of values, not 20.0"),
    ([{"q0": (1, 2)}], ValueError, "point 0: q0 takes three joint angles Q1,Q2,Q3; got 2 value(s) in '(1, 2)'"),
    ("gain", TypeError, "grid: a dict of parameter lists or a list of dicts"),
])
def test_a_bad_grid_is_refused_before_anything_runs(grid, error, text):
    with pytest.raises(error) as refused:
        varnholt.sweep(grid, client="no client is reached", progress=False)
    assert str(refused.value) == text


def sweep_command(*args, cwd=None):
    return subprocess.run([sys.executable, "-m", "varnholt.sweep", *map(str, args)], cwd=cwd,
                          capture_output=True, text=True, timeout=120)


def test_the_command_line_writes_results_csv(tmp_path):
    ran = sweep_command("--gain", "5,40", "--q0", "0,0,0", "--q0", "nan,0,0", "--stop-time", "0.5",
                        "--workers", "2", "--keep-traces", "--out", tmp_path / "out")
    assert ran.returncode == 3, ran.stderr  # a point stopped with a block's error
    assert "4/4 points done (2 with an error)" in ran.stderr
    with open(tmp_path / "out" / "results.csv", newline="") as f:
        rows = list(csv.DictReader(f))
    assert [(r["gain"], r["q0_1"], r["q0_2"], r["status"]) for r in rows] == [
        ("5.0", "0.0", "0.0", "ok"), ("5.0", "nan", "0.0", NAN_POSE),
        ("40.0", "0.0", "0.0", "ok"), ("40.0", "nan", "0.0", NAN_POSE)]
    serial = sweeping.run_point(2, sweeping.points({"gain": [40.0], "stop_time": [0.5]})[0])
    for name in ("samples", "initial_error", "final_error", "lock_on_time", "worst_after_lock_on"):
        assert float(rows[2][name]) == serial[name], name  # written as Python writes floats: exactly
    assert sorted(os.listdir(tmp_path / "out" / "traces")) == [sweeping.trace_name(i) for i in range(4)]
    assert not [n for n in os.listdir(tmp_path / "out") if n.startswith(".results-")]


@pytest.mark.parametrize("args,text", [
    (["--step", "0", "--out", "x"], "--step must be greater than zero"),
    (["--stop-time", "1,-2", "--out", "x"], "--stop-time must not be negative"),
    (["--gain", "abc", "--out", "x"], "--gain: 'abc' is not a finite number"),
    (["--solver", "rk4,rk5", "--out", "x"], "--solver: 'rk5' is not a solver (rk4 or euler)"),
    (["--q0", "1,2", "--out", "x"], "--q0 takes three joint angles Q1,Q2,Q3; got 2 value(s) in '1,2'"),
    (["--gain", "1"], "--out DIR is needed: results.csv goes there"),
    (["--frobnicate", "--out", "x"], "unknown option '--frobnicate'"),
    (["--workers", "0", "--out", "x"], "--workers: '0' is not a worker count (1 or more)"),
    (["--chunk", "0", "--out", "x"], "--chunk: '0' is not a number of points (1 or more)"),
    (["--scheduler", "bogus://x", "--out", "x"],
     "--scheduler: 'bogus://x' is no scheduler address (tcp://HOST:PORT or tls://HOST:PORT)"),
])
def test_the_command_line_refuses_with_the_programs_texts(tmp_path, args, text):
    ran = sweep_command(*args, cwd=tmp_path)
    assert ran.returncode == 2
    assert ran.stderr.splitlines()[0] == f"varnholt sweep: {text}"
    assert "Traceback" not in ran.stderr
    assert not os.path.exists(tmp_path / "x")


def results_rows(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


@pytest.mark.parametrize("blocked", ["proc", "results.csv is a directory", "trace is a directory"])
def test_outputs_that_cannot_be_written_exit_1_saying_so(tmp_path, blocked):
    out = tmp_path / "out"
    if blocked == "proc":
        out = "/proc"  # no file can be made there, not even by root
    elif blocked == "results.csv is a directory":
        (out / "results.csv").mkdir(parents=True)
    else:
        (out / "traces" / sweeping.trace_name(1)).mkdir(parents=True)
    ran = sweep_command("--gain", "5,40", "--stop-time", "0.2", "--workers", "1", "--keep-traces",
                        "--out", out)
    assert ran.returncode == 1, ran.stderr
    assert "Traceback" not in ran.stderr
    if blocked == "trace is a directory":
        # The summary was computed; the trace could not be kept: a failed write, not a block's error.
        assert "varnholt sweep: point 1: cannot write its trace: " in ran.stderr
        assert "nothing written" in ran.stderr
    else:
        # Refused before any point ran.
        assert ran.stderr.startswith(f"varnholt sweep: cannot write {out}/results.csv: ")
        assert "points done" not in ran.stderr
    assert not [name for name in os.listdir(out) if name.startswith(".results-")]
    assert blocked == "results.csv is a directory" or not os.path.isfile(os.path.join(out, "results.csv"))


def test_ctrl_c_of_a_sweep_writes_the_points_done_and_says_so(tmp_path):
    out = tmp_path / "out"
    sweep = subprocess.Popen([sys.executable, "-m", "varnholt.sweep", "--gain", ",".join(["20"] * 400),
                              "--workers", "2", "--chunk", "1", "--out", out],
                             stderr=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                             # SIGINT as a terminal's foreground job has it (a test runner
                             # in the background may have it ignored).
                             preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
    # Ctrl-C once a tenth of the points are done (the progress says so).
    for line in sweep.stderr:
        done = re.match(r"varnholt sweep: ([0-9]+)/400 points done", line)
        if done and int(done.group(1)) >= 40:
            break
    sweep.send_signal(signal.SIGINT)
    _, rest = sweep.communicate(timeout=120)
    assert sweep.returncode == 1, rest
    rows = results_rows(out / "results.csv")
    assert 40 <= len(rows) < 400
    assert set(r["status"] for r in rows) == {"ok"}
    assert f"varnholt sweep: interrupted: {len(rows)} of 400 points were done; {out}/results.csv holds those" in rest
    assert "Traceback" not in rest


def test_dasks_own_logs_of_a_lost_scheduler_stay_off_the_commands_stderr():
    # A scheduler lost mid-sweep makes distributed.client log its reconnect
    # failures and tornado.application the tracebacks of callbacks that find
    # the comm closed; both loggers carry levels of their own, set on import.
    ran = subprocess.run([sys.executable, "-c", """if True:
        import logging
        from varnholt import sweep
        sweep._quiet_dask_logs()
        for name in ("distributed.client", "tornado.application", "distributed.batched"):
            try:
                raise ConnectionError("Comm already closed")
            except ConnectionError:
                logging.getLogger(name).exception("lost")
        """], capture_output=True, text=True, timeout=60)
    assert ran.returncode == 0 and ran.stderr == "", ran.stderr
