"""varnholt.sweep on a scheduler and two workers started as their own
processes (dask-scheduler, dask-worker) on 127.0.0.1, over real TCP; and a
worker killed in the middle of a sweep."""

import csv
import json
import math
import os
import shutil
import signal
import subprocess
import sys
import threading
import time

import pytest
from distributed import Client, get_task_stream

import varnholt
from varnholt import sweep as sweeping
from test_sweep_local import assert_rows_are_serial_runs

START_TIMEOUT = 60  # seconds for the processes to come up on a loaded machine


def start(argv, env=None):
    """A process of its own session, so that teardown ends it and its children."""
    return subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True, env=os.environ.copy() if env is None else env)


def stop(process):
    if process.poll() is None:
        os.killpg(process.pid, signal.SIGKILL)
    process.wait(timeout=30)


class Cluster:
    def __init__(self, directory, tls=(), python=None, env=None):
        """`tls`: the options --tls-ca-file, --tls-cert, --tls-key and their
        files, for a scheduler and workers that speak TLS only. `python`: the
        interpreter whose distributed runs the processes (default: the
        dask-scheduler and dask-worker on the path), in the environment `env`."""
        self.tls = list(tls)
        self.python, self.env = python, env
        self.scheduler_file = os.path.join(directory, "scheduler.json")
        self.address = None
        self.scheduler = None
        self.workers = []

    def start(self, workers):
        protocol = ["--protocol", "tls", *self.tls] if self.tls else []
        # The scheduler takes a port the system gives it (--port 0) and writes
        # its address to a file: no port is picked here that another process
        # could take first. Should the test itself be killed, the processes
        # end on their own: the scheduler once idle, the workers once it is gone.
        self.scheduler = start([*self.command("dask_scheduler"), "--host", "127.0.0.1", "--port", "0",
                                "--scheduler-file", self.scheduler_file, "--no-dashboard", "--no-show",
                                "--idle-timeout", "120s", *protocol], self.env)
        deadline = time.monotonic() + START_TIMEOUT
        while self.address is None:
            assert self.scheduler.poll() is None, "dask-scheduler ended at its start"
            assert time.monotonic() < deadline, "dask-scheduler did not start"
            try:
                with open(self.scheduler_file) as f:
                    self.address = json.load(f)["address"]
            except (OSError, ValueError, KeyError):
                time.sleep(0.05)
        assert self.address.startswith(("tls://" if self.tls else "tcp://") + "127.0.0.1:")
        for i in range(workers):
            # No nanny: a killed worker stays dead, and the sweep must get by without it.
            self.workers.append(start([*self.command("dask_worker"), self.address, "--nthreads", "1",
                                       "--no-nanny", "--no-dashboard", "--host", "127.0.0.1",
                                       "--name", f"worker-{i}", "--death-timeout", "60s",
                                       "--lifetime", "600s", *self.tls], self.env))

    def command(self, name):
        if self.python is None:
            return [shutil.which(name.replace("_", "-"))]
        return [self.python, "-m", f"distributed.cli.{name}"]

    def client(self, workers):
        client = Client(self.address, timeout=START_TIMEOUT)
        client.wait_for_workers(workers, timeout=START_TIMEOUT)
        return client

    def stop(self):
        for process in [*self.workers, self.scheduler]:
            if process is not None:
                stop(process)


@pytest.fixture
def cluster(tmp_path):
    c = Cluster(str(tmp_path))
    c.start(workers=2)
    yield c
    c.stop()


def test_a_sweep_on_a_scheduler_and_two_worker_processes(cluster, tmp_path):
    client = cluster.client(workers=2)
    try:
        grid = {"gain": [5.0, 20.0], "q0": [(0.0, 0.0, 0.0), (math.nan, 1.0, 0.0)],
                "solver": ["rk4", "euler"], "stop_time": [0.3, 0.7]}
        with get_task_stream(client) as tasks:
            table = varnholt.sweep(grid, client=client, keep_traces=str(tmp_path), progress=False)
        assert_rows_are_serial_runs(table, sweeping.points(grid), keep_traces=str(tmp_path))
        # Both workers took points.
        assert len({task["worker"] for task in tasks.data}) == 2
    finally:
        client.close()


def test_a_worker_killed_mid_sweep_leaves_every_point_once(cluster, tmp_path):
    client = cluster.client(workers=2)
    grid = {"gain": [float(k) for k in range(5, 45)], "stop_time": [2 * math.pi]}
    traces = tmp_path / "traces"
    outcome = {}

    def run():
        try:
            outcome["table"] = varnholt.sweep(grid, client=client, keep_traces=str(traces), progress=False)
        except BaseException as failure:  # reported by the test below
            outcome["failure"] = failure

    sweeping_thread = threading.Thread(target=run)
    try:
        sweeping_thread.start()
        # Kill the first worker once some points have finished, not all.
        deadline = time.monotonic() + START_TIMEOUT
        while time.monotonic() < deadline and (not traces.exists() or len(os.listdir(traces)) < 3):
            time.sleep(0.01)
        finished_at_kill = len(os.listdir(traces))
        stop(cluster.workers[0])
        sweeping_thread.join(timeout=120)
        assert not sweeping_thread.is_alive()
    finally:
        client.close()
    assert "failure" not in outcome, outcome.get("failure")
    assert 3 <= finished_at_kill < 40
    table = outcome["table"]
    assert list(table["gain"]) == grid["gain"]  # every point once, in order
    assert set(table["status"]) == {"ok"}
    assert_rows_are_serial_runs(table, sweeping.points(grid), keep_traces=str(traces))


def test_the_command_line_sweeps_on_a_scheduler_that_speaks_tls_only(tmp_path):
    key, cert = tmp_path / "key.pem", tmp_path / "cert.pem"
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                    "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1",
                    "-addext", "subjectAltName=IP:127.0.0.1"], check=True, capture_output=True)
    tls = ["--tls-ca-file", str(cert), "--tls-cert", str(cert), "--tls-key", str(key)]
    cluster = Cluster(str(tmp_path), tls=tls)
    try:
        cluster.start(workers=1)
        ran = subprocess.run([sys.executable, "-m", "varnholt.sweep", "--gain", "5,20", "--stop-time", "0.3",
                              "--scheduler", cluster.address, *tls, "--out", tmp_path / "out"],
                             capture_output=True, text=True, timeout=2 * START_TIMEOUT)
    finally:
        cluster.stop()
    assert ran.returncode == 0, ran.stderr
    with open(tmp_path / "out" / "results.csv", newline="") as f:
        rows = list(csv.DictReader(f))
    assert [(r["gain"], r["status"]) for r in rows] == [("5.0", "ok"), ("20.0", "ok")]


def test_a_scheduler_lost_mid_sweep_is_exit_1_not_block_errors(cluster, tmp_path):
    out = tmp_path / "out"
    sweep = subprocess.Popen([sys.executable, "-m", "varnholt.sweep", "--gain", ",".join(["20"] * 400),
                              "--chunk", "1", "--scheduler", cluster.address, "--keep-traces", "--quiet",
                              "--out", out], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        deadline = time.monotonic() + START_TIMEOUT
        traces = out / "traces"
        while time.monotonic() < deadline and (not traces.exists() or len(os.listdir(traces)) < 3):
            time.sleep(0.01)
        stop(cluster.scheduler)
        _, stderr = sweep.communicate(timeout=3 * START_TIMEOUT)
    finally:
        if sweep.poll() is None:
            sweep.kill()
            sweep.wait()
    assert sweep.returncode == 1, stderr
    assert "varnholt sweep: lost the Dask scheduler" in stderr and "nothing written" in stderr
    assert "Traceback" not in stderr and "CancelledError" not in stderr.split("(")[0]
    assert not (out / "results.csv").exists()
