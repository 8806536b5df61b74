"""varnholt.Result as a Python user handles it: as pandas, in a line, read-only,
and sent between processes by pickle, as are a Simulation and a BlockError."""

import math
import pickle
import subprocess
import sys

import numpy as np
import pandas
import pytest

import varnholt
from conftest import TRACE_COLUMNS, run_program, same_bits

ARRAYS = list(TRACE_COLUMNS)


def test_to_pandas_is_the_programs_trace_csv_read_by_pandas(tmp_path):
    ran = run_program("simulate", "--no-plot", "--solver", "euler", "--stop-time", "0.7",
                      "--q0", "0.3,-1.2,2", "--out", tmp_path)
    assert ran.returncode == 0, ran.stderr
    # round_trip: pandas' own fast float parser may miss the last bit.
    expected = pandas.read_csv(tmp_path / "trace.csv", float_precision="round_trip").set_index("t")
    frame = varnholt.simulate(solver="euler", stop_time=0.7, q0=(0.3, -1.2, 2.0)).to_pandas()
    pandas.testing.assert_frame_equal(frame, expected, check_exact=True)
    assert same_bits(frame.to_numpy(), expected.to_numpy())
    assert same_bits(frame.index.to_numpy(), expected.index.to_numpy())
    # The frame is the user's: changing it leaves the result as it was.
    result = varnholt.simulate(stop_time=0.01)
    mine = result.to_pandas()
    mine.iloc[0, 0] = 99.0
    assert result.q[0, 0] == 0.0


@pytest.mark.parametrize("settings,text", [
    ({"stop_time": 0.5}, "<varnholt.Result: 501 samples, t = 0 to 0.5, final error 2.64726e-05>"),
    ({"stop_time": 0.0}, "<varnholt.Result: 1 sample, t = 0 to 0, final error 0.583095>"),
])
def test_repr_says_what_the_result_is_in_one_line(settings, text):
    assert repr(varnholt.simulate(**settings)) == text
    assert repr(varnholt.Simulation().result()) == "<varnholt.Result: no samples>"


def test_the_arrays_are_read_only_so_the_files_hold_what_they_show(tmp_path):
    result = varnholt.simulate(stop_time=0.01)
    for name in ARRAYS:
        array = getattr(result, name)
        with pytest.raises(ValueError, match="read-only"):
            array[0] = 1.0
        with pytest.raises(ValueError):
            array.setflags(write=True)
    result.to_csv(tmp_path / "trace.csv")
    again = pandas.read_csv(tmp_path / "trace.csv", float_precision="round_trip")
    assert same_bits(again["q2"].to_numpy(), result.q[:, 1])


def assert_same_result(a, b):
    for name in ARRAYS:
        assert same_bits(getattr(a, name), getattr(b, name)), name
    assert a.summary.keys() == b.summary.keys()
    for name, value in a.summary.items():
        other = b.summary[name]
        assert type(value) is type(other) and (value == other or (math.isnan(value) and math.isnan(other)))


def test_a_result_pickles_with_every_sample_and_figure():
    for result in (varnholt.simulate(stop_time=0.3), varnholt.Simulation().result()):
        copy = pickle.loads(pickle.dumps(result))
        assert_same_result(copy, result)
        assert not copy.q.flags.writeable


def test_a_simulation_pickles_by_its_state_and_goes_on_as_the_original():
    whole = varnholt.simulate(stop_time=1.0, gain=7.0)
    fresh = varnholt.Simulation(stop_time=1.0, gain=7.0)
    copy = pickle.loads(pickle.dumps(fresh))  # before its first sample: by its settings
    copy.advance_to(math.inf)
    assert_same_result(copy.result(), whole)

    halfway = varnholt.Simulation(stop_time=1.0, gain=7.0)
    halfway.advance_to(0.4)
    copy = pickle.loads(pickle.dumps(halfway))
    again = pickle.loads(pickle.dumps(copy))  # resumed, not yet advanced: by the same state
    for run in (copy, again):
        assert (run.stop_time, run.gain, run.solver) == (1.0, 7.0, "rk4")
        run.advance_to(math.inf)
        rest = run.result()
        assert rest.t[0] == 0.4
        assert same_bits(rest.q, whole.q[400:]) and same_bits(rest.t, whole.t[400:])


def test_a_pickled_block_error_keeps_the_samples_before_it():
    with pytest.raises(varnholt.BlockError) as stopped:
        varnholt.simulate(stop_time=0.1, q0=(0.0, math.nan, 0.0))
    copy = pickle.loads(pickle.dumps(stopped.value))
    assert (str(copy), copy.identifier, copy.message) == (
        str(stopped.value), stopped.value.identifier, stopped.value.message)
    assert isinstance(copy.result, varnholt.Result)
    assert_same_result(copy.result, stopped.value.result)


@pytest.mark.parametrize("state", [(), ("state", b"", 1.0), ("settings", 1.0), ("other",), (1, 2, 3)])
def test_a_damaged_pickle_is_refused(state):
    with pytest.raises((ValueError, TypeError)):
        varnholt.Simulation.__new__(varnholt.Simulation).__setstate__(state)


def test_a_run_that_keeps_no_samples_has_the_same_figures():
    whole = varnholt.simulate(q0=(0.3, -1.2, 2.0))
    figures = varnholt.simulate(q0=(0.3, -1.2, 2.0), keep_samples=False)
    assert len(figures) == 0
    assert figures.summary["samples"] == len(whole)
    for name, value in whole.summary.items():
        assert same_bits(np.float64(figures.summary[name]), np.float64(value)), name
    # It goes on from its state, still keeping none, when pickled halfway.
    run = varnholt.Simulation(q0=(0.3, -1.2, 2.0), keep_samples=False)
    run.advance_to(1.0)
    assert run.time == 1.0
    copy = pickle.loads(pickle.dumps(run))
    copy.advance_to(math.inf)
    assert len(copy.result()) == 0 and copy.result().summary["final_error"] == whole.summary["final_error"]


def test_simulate_holds_its_samples_once():
    # In a process of its own, so that its peak resident memory is this run's:
    # the samples (5·10^5 rows of 112 bytes, 56 MB) once, not a copy of them
    # in the run beside the Result's.
    # The peak is read as VmHWM, the peak of the process's own memory map:
    # ru_maxrss would start at the parent's size (this pytest's), kept over
    # the exec, and hide the growth under it.
    ran = subprocess.run([sys.executable, "-c", """if True:
        import varnholt

        def peak():
            with open("/proc/self/status") as status:
                return next(int(line.split()[1]) for line in status if line.startswith("VmHWM:")) * 1024

        varnholt.simulate(stop_time=0.01)  # the model library loaded and warm
        before = peak()
        r = varnholt.simulate(stop_time=500.0, step=1e-3, solver="euler")
        print(len(r), peak() - before)
        """], capture_output=True, text=True, timeout=120)
    assert ran.returncode == 0, ran.stderr
    rows, grown = map(int, ran.stdout.split())
    nbytes = rows * 14 * 8
    assert rows == 500001
    assert grown < 1.5 * nbytes, (grown, nbytes)
