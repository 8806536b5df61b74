"""varnholt.simulate and varnholt.Simulation against the varnholt program:
the same samples bit for bit, the same files, the same saved states."""

import math
import os
import signal
import threading
import time

import numpy as np
import pytest

import varnholt
from conftest import assert_result_is_trace, read_trace, run_program, same_bits

# (Python settings, the same as the program's options). Each exercises a
# different path: the default off-grid stop time 2*pi (its shortened final
# step), Euler, a coarse step, and a start pose far from the reference.
SETTINGS = [
    ({}, []),
    ({"solver": "euler", "stop_time": 0.5, "q0": (0.3, -1.2, 2.0)},
     ["--solver", "euler", "--stop-time", "0.5", "--q0", "0.3,-1.2,2"]),
    ({"step": 0.01, "gain": 5.0, "stop_time": 3.0001}, ["--step", "0.01", "--gain", "5", "--stop-time", "3.0001"]),
    ({"gain": 0.0, "stop_time": 1.0, "q0": (-2.5, 0.1, -0.2)},
     ["--gain", "0", "--stop-time", "1", "--q0", "-2.5,0.1,-0.2"]),
]


@pytest.mark.parametrize("settings,options", SETTINGS)
def test_simulate_equals_the_program(tmp_path, settings, options):
    ran = run_program("simulate", "--no-plot", "--out", tmp_path / "program", *options)
    assert ran.returncode == 0, ran.stderr
    result = varnholt.simulate(**settings)
    assert_result_is_trace(result, read_trace(tmp_path / "program" / "trace.csv"))
    assert len(result) == result.summary["samples"] == len(result.t)

    # The files are the program's, written by its writers: the CSV byte for
    # byte, the MAT file apart from the creation time in its 116-byte header.
    result.to_csv(tmp_path / "trace.csv")
    result.to_mat(tmp_path / "trace.mat")
    assert (tmp_path / "trace.csv").read_bytes() == (tmp_path / "program" / "trace.csv").read_bytes()
    assert (tmp_path / "trace.mat").read_bytes()[116:] == (tmp_path / "program" / "trace.mat").read_bytes()[116:]


def test_files_that_cannot_be_written_raise_oserror_and_leave_nothing(tmp_path):
    result = varnholt.simulate(stop_time=0.01)
    (tmp_path / "a file").write_text("")
    for target in (tmp_path / "missing" / "trace", tmp_path / "a file" / "trace"):
        for write, suffix in ((result.to_csv, ".csv"), (result.to_mat, ".mat")):
            with pytest.raises(OSError, match="^cannot "):
                write(str(target) + suffix)
    assert sorted(p.name for p in tmp_path.iterdir()) == ["a file"]


def test_summary_tells_the_lock_on_and_the_steady_error():
    summary = varnholt.simulate().summary
    # The program's report of the default run: locked on at t = 0.664 s, worst
    # steady error 2.15e-10, final 9.01e-11.
    assert summary["locked_on"] is True
    assert summary["lock_on_time"] == pytest.approx(0.664, abs=5e-4)
    assert f"{summary['worst_steady_error']:.3g}" == "2.15e-10"
    assert f"{summary['final_error']:.3g}" == "9.01e-11"
    assert f"{summary['initial_error']:.3g}" == "0.583"
    # A run that never locks on has no lock-on time and no steady error.
    never = varnholt.simulate(gain=0.0, stop_time=0.2).summary
    assert never["locked_on"] is False
    assert math.isnan(never["lock_on_time"]) and math.isnan(never["worst_steady_error"])


def test_a_run_in_pieces_equals_the_run_in_one_go():
    whole = varnholt.simulate(q0=(0.3, -1.2, 2.0))
    run = varnholt.Simulation(q0=(0.3, -1.2, 2.0))
    ends = [0.25, 0.3, 0.3, 1.0, 4.0]  # 0.3 twice: the second piece is empty
    lengths = []
    for end in ends:
        run.advance_to(end)
        lengths.append(len(run.result()))
    assert lengths == [251, 301, 301, 1001, 4001]
    assert run.time == 4.0 and not run.finished
    run.advance_to(math.inf)
    assert run.finished
    assert_result_is_trace(run.result(), {name: getattr(whole, name) for name in ("t", "q", "qdot", "p", "p_ref", "tracking_error")})


def test_a_saved_state_resumes_as_the_program_resumes(tmp_path):
    """Python's saved state is the program's state file: either face resumes
    either's state, and the resumed trace starts again at the saved sample."""
    whole = varnholt.simulate(solver="euler", gain=10.0)
    run = varnholt.Simulation(solver="euler", gain=10.0)
    run.advance_to(1.5)
    state = run.save_state()
    first = run.result()
    assert first.t[-1] == 1.5

    resumed = varnholt.Simulation.from_state(state)
    assert (resumed.solver, resumed.gain, resumed.step) == ("euler", 10.0, 1e-3)
    resumed.advance_to(math.inf)
    rest = resumed.result()
    assert rest.t[0] == 1.5
    for name in ("t", "q", "qdot", "p", "p_ref", "tracking_error"):
        joined = np.concatenate([getattr(first, name), getattr(rest, name)[1:]])
        assert same_bits(joined, getattr(whole, name)), name

    # The program resumes Python's state ...
    (tmp_path / "python.state").write_bytes(state)
    ran = run_program("simulate", "--no-plot", "--resume", tmp_path / "python.state", "--out", tmp_path / "a")
    assert ran.returncode == 0, ran.stderr
    assert_result_is_trace(rest, read_trace(tmp_path / "a" / "trace.csv"))
    # ... and Python the program's.
    ran = run_program("simulate", "--no-plot", "--solver", "euler", "--gain", "10", "--stop-time", "1.5",
                      "--save-state", tmp_path / "program.state", "--out", tmp_path / "b")
    assert ran.returncode == 0, ran.stderr
    again = varnholt.Simulation.from_state((tmp_path / "program.state").read_bytes())
    again.advance_to(math.inf)
    assert_result_is_trace(again.result(), read_trace(tmp_path / "a" / "trace.csv"))


def test_a_damaged_or_foreign_state_is_refused():
    run = varnholt.Simulation(stop_time=0.01)
    run.advance_to(math.inf)
    state = run.save_state()
    flipped = bytearray(state)
    flipped[len(state) // 2] ^= 0x01
    cases = [
        (b"", "saved state: not a readable MAT file"),
        (state[: len(state) // 2], "saved state: not a readable MAT file"),
        (bytes(flipped), "saved state: "),
    ]
    for bad, text in cases:
        with pytest.raises(ValueError) as refused:
            varnholt.Simulation.from_state(bad)
        assert str(refused.value).startswith(text), str(refused.value)
    with pytest.raises(ValueError, match="is before the first sample"):
        varnholt.Simulation.from_state(state, stop_time=0.001)


def press_ctrl_c(after, times=1, every=0.05):
    """SIGINT to this process as Ctrl-C sends it, from a thread: `times`
    presses, the first `after` seconds from now."""
    def press():
        time.sleep(after)
        for _ in range(times):
            os.kill(os.getpid(), signal.SIGINT)
            time.sleep(every)

    presser = threading.Thread(target=press)
    presser.start()
    return presser


@pytest.fixture
def sigint_handler():
    """Puts Python's own SIGINT handler back after the test."""
    previous = signal.getsignal(signal.SIGINT)
    yield
    signal.signal(signal.SIGINT, previous)


def test_ctrl_c_stops_a_run_between_two_samples_and_it_goes_on_after(sigint_handler):
    run = varnholt.Simulation(stop_time=300.0, step=1e-3)  # 300,000 samples: seconds
    signal.signal(signal.SIGINT, signal.default_int_handler)
    presser = press_ctrl_c(after=0.3)
    try:
        with pytest.raises(KeyboardInterrupt, match=r"^interrupted at t = "):
            run.advance_to(math.inf)
    finally:
        presser.join()
    # Python's handler in place before the run is back.
    assert signal.getsignal(signal.SIGINT) is signal.default_int_handler
    stopped_at = len(run.result())
    assert 0 < stopped_at < 300_001
    # The run goes on from where it stopped, as if never stopped.
    end = run.time + 0.5
    run.advance_to(end)
    whole = varnholt.simulate(stop_time=end)
    assert same_bits(run.result().q, whole.q) and same_bits(run.result().t, whole.t)


def test_ctrl_c_stops_a_block_run_at_its_next_row(sigint_handler):
    signal.signal(signal.SIGINT, signal.default_int_handler)
    rows = 20_000_000  # some 6 s of rows
    presser = press_ctrl_c(after=0.3)
    try:
        with pytest.raises(KeyboardInterrupt, match=rf"^c1: interrupted at row [0-9]+ of {rows}$"):
            varnholt.eval_block("c1", np.zeros((rows, 3)))
    finally:
        presser.join()


def test_a_users_sigint_disposition_is_kept_during_a_run(sigint_handler):
    planned = 60_001  # samples of a 60 s run: some 0.4 s
    # Ignored: the run does not stop.
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    presser = press_ctrl_c(after=0.05, times=3)
    assert len(varnholt.simulate(stop_time=60.0)) == planned
    presser.join()
    # A handler of the user's: called, and the run (and a block's rows) go on.
    calls = []
    signal.signal(signal.SIGINT, lambda signum, frame: calls.append(signum))
    presser = press_ctrl_c(after=0.05, times=3)
    whole = varnholt.simulate(stop_time=60.0)
    inputs = np.tile([0.1, 0.2, 0.3], (2_000_000, 1))
    presser.join()
    presser = press_ctrl_c(after=0.05, times=3)
    outputs = varnholt.eval_block("c1", inputs)
    presser.join()
    assert len(whole) == planned and calls and set(calls) == {signal.SIGINT}
    assert same_bits(outputs, np.tile(varnholt.eval_block("c1", [0.1, 0.2, 0.3]), (2_000_000, 1)))

    # A handler that raises: its exception stops the run, which goes on after.
    def refuse(signum, frame):
        raise ValueError("stopped by the user's handler")

    signal.signal(signal.SIGINT, refuse)
    run = varnholt.Simulation(stop_time=300.0)
    presser = press_ctrl_c(after=0.3)
    with pytest.raises(ValueError, match="stopped by the user's handler"):
        run.advance_to(math.inf)
    presser.join()
    run.advance_to(run.time + 0.1)
    assert same_bits(run.result().q, varnholt.simulate(stop_time=run.time).q)


def test_a_fork_while_another_thread_simulates_leaves_the_child_a_working_engine():
    started = threading.Event()

    def simulate():
        started.set()
        varnholt.simulate(stop_time=100.0)  # some 0.7 s in the engine

    worker = threading.Thread(target=simulate)
    worker.start()
    started.wait()
    time.sleep(0.1)
    child = os.fork()
    if child == 0:
        os._exit(0 if len(varnholt.simulate(stop_time=0.01)) == 11 else 1)
    deadline = time.monotonic() + 60
    while (done := os.waitpid(child, os.WNOHANG)) == (0, 0) and time.monotonic() < deadline:
        time.sleep(0.05)
    if done == (0, 0):
        os.kill(child, signal.SIGKILL)
        os.waitpid(child, 0)
    worker.join()
    assert done != (0, 0), "the child's engine stayed locked"
    assert os.waitstatus_to_exitcode(done[1]) == 0


def test_the_gil_is_released_while_a_run_runs():
    """Other threads run meanwhile; two simulating threads each get their own
    run's samples (the engine serves them one at a time)."""
    running = threading.Event()
    done = threading.Event()
    ticks_while_running = 0

    def count():
        nonlocal ticks_while_running
        running.wait()
        while not done.is_set():
            ticks_while_running += 1
            time.sleep(0)

    counter = threading.Thread(target=count)
    counter.start()
    run = varnholt.Simulation(stop_time=60.0)
    running.set()
    run.advance_to(math.inf)  # some 60,000 samples, in C++ without the GIL
    done.set()
    counter.join()
    assert ticks_while_running > 0

    settings = [{"q0": (0.3, -1.2, 2.0)}, {"solver": "euler", "gain": 7.0}]
    alone = [varnholt.simulate(**s) for s in settings]
    together = [None, None]

    def simulate(i):
        together[i] = varnholt.simulate(**settings[i])

    threads = [threading.Thread(target=simulate, args=(i,)) for i in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for a, b in zip(alone, together):
        assert same_bits(a.q, b.q) and same_bits(a.tracking_error, b.tracking_error)
