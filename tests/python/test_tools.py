"""varnholt.query and varnholt.eval_block against `varnholt query --json` and
`varnholt eval --hex`, and every error class with the program's texts."""

import json
import math

import numpy as np
import pytest

import varnholt
from conftest import run_program

INTERFACE_CHECKSUMS = {1: "Mh9XJCXlJ7egoxlpbLzT4G", 2: "kxvSXqfA7NvGRuPcpCFCTG", 3: "lpkTdgy4L5xwNO4CbXUJqF"}


def as_json_layout(value):
    """A Python answer laid out as the program's JSON lays out the MATLAB
    value: a vector flat, a matrix as its rows, NaN and infinities as text."""
    if isinstance(value, dict):
        return {k: as_json_layout(v) for k, v in value.items()}
    if isinstance(value, list):
        return [as_json_layout(v) for v in value]
    if isinstance(value, np.ndarray):
        if value.ndim == 2 and 1 in value.shape and value.size > 0:
            value = value.reshape(-1)
        if value.size == 0:
            return []
        return [as_json_layout(v) for v in value]
    if isinstance(value, (float, np.floating)):
        if math.isnan(value):
            return "NaN"
        if math.isinf(value):
            return "Inf" if value > 0 else "-Inf"
        return float(value)
    if isinstance(value, (bool, np.bool_)):
        return int(value)
    if isinstance(value, (int, np.integer)):
        return int(value)
    return value


QUERIES = [
    ("sf_get_check_sum",),
    ("sf_get_check_sum", "machine"),
    ("sf_get_check_sum", "exportedFcn"),
    ("sf_get_check_sum", "chart", 2),
    ("sf_get_check_sum", "chart", 7),
    *[("get_autoinheritance_info", "Varnholt", n, s) for n, s in INTERFACE_CHECKSUMS.items()],
    ("get_autoinheritance_info", "Varnholt", 1, "not the checksum"),
    ("get_eml_resolved_functions_info", "Varnholt", 2),
    ("get_eml_resolved_functions_info", "Varnholt", 9),
]


@pytest.mark.parametrize("call", QUERIES, ids=lambda c: " ".join(map(str, c)))
def test_query_answers_what_the_program_answers(call):
    ran = run_program("query", "--json", *call)
    assert ran.returncode == 0, ran.stderr
    assert as_json_layout(varnholt.query(*call)) == json.loads(ran.stdout)


def test_query_gives_typed_values():
    checksum = varnholt.query("sf_get_check_sum")
    assert isinstance(checksum, np.ndarray) and checksum.shape == (1, 4) and checksum.dtype == np.float64
    info = varnholt.query("get_autoinheritance_info", "Varnholt", 2, INTERFACE_CHECKSUMS[2])
    assert list(info) == ["checksum", "inputs", "parameters", "outputs", "locals"]
    assert info["checksum"] == INTERFACE_CHECKSUMS[2]
    assert varnholt.query("sf_mex_unlock") is None


# Per chart: inputs that reach different paths (zeros, a singular pose of the
# arm, large and tiny values, a negative zero).
EVAL_INPUTS = {
    "c1": [[0, 0, 0], [0.3, -1.2, 2.0], [1e6, -1e-300, -0.0], [math.pi, math.pi / 2, -math.pi]],
    "c2": [[0, 0, 0, 1, 2, 3], [0.3, -1.2, 2.0, -0.5, 0.25, 1.0], [0, math.pi / 2, 0, 1, 0, 0],
           [1e-8, 1e-8, 1e-8, 1e8, -1e8, 0]],
    "c3": [[0], [1.0], [-7.25], [1e9]],
}


@pytest.mark.parametrize("chart", sorted(EVAL_INPUTS))
def test_eval_block_answers_what_the_program_answers(chart):
    inputs = np.array(EVAL_INPUTS[chart], dtype=np.float64)
    lines = "".join(",".join(float(x).hex() for x in row) + "\n" for row in inputs)
    ran = run_program("eval", "--batch", "--hex", chart, stdin=lines)
    assert ran.returncode == 0, ran.stdout + ran.stderr
    expected = np.array([[float.fromhex(v) for v in line.split()] for line in ran.stdout.splitlines()])
    outputs = varnholt.eval_block(chart, inputs)
    assert outputs.shape == (len(inputs), 3)
    assert np.array_equal(outputs.view(np.uint64), expected.view(np.uint64))
    # One vector gives one row of outputs, the same.
    assert np.array_equal(varnholt.eval_block(chart, inputs[1]), outputs[1])


def test_block_errors_carry_the_librarys_identifier_and_message(tmp_path):
    nan_pose = "Coder:MATLAB:svd_matrixWithNaNInf"
    nan_text = "SVD of a matrix containing NaN or Inf is not supported."
    with pytest.raises(varnholt.BlockError) as stopped:
        varnholt.simulate(q0=(0.0, math.nan, 0.0))
    e = stopped.value
    assert (e.identifier, e.message) == (nan_pose, nan_text)
    assert len(e.result) == 0
    ran = run_program("simulate", "--no-plot", "--q0", "0,nan,0", "--out", tmp_path)
    assert ran.returncode == 3
    assert ran.stderr.splitlines()[0] == f"varnholt simulate: simulation error: {e}"

    with pytest.raises(varnholt.BlockError) as stopped:
        varnholt.eval_block("c2", [[0, 0, 0, 1, 1, 1], [math.nan, 0, 0, 1, 1, 1]])
    assert (stopped.value.identifier, stopped.value.message) == (nan_pose, nan_text)
    assert str(stopped.value).startswith("c2: row 1: ")

    with pytest.raises(varnholt.BlockError) as refused:
        varnholt.query("no_such_command")
    assert (refused.value.identifier, refused.value.message) == ("", "Unsuccessful command.")


def test_a_run_stopped_by_a_block_keeps_the_samples_before():
    run = varnholt.Simulation(stop_time=0.1, q0=(math.nan, 0, 0))
    with pytest.raises(varnholt.BlockError):
        run.advance_to(math.inf)
    with pytest.raises(varnholt.BlockError):  # and stays stopped
        run.advance_to(math.inf)
    with pytest.raises(varnholt.BlockError):
        run.save_state()
    assert len(run.result()) == 0


# (Python call, the program's command line, the exception): the texts are the
# program's, the setting named as the caller names it.
BAD_ARGUMENTS = [
    (dict(step=0), ["simulate", "--step", "0"], ValueError),
    (dict(step=-1e-3), ["simulate", "--step", "-0.001"], ValueError),
    (dict(stop_time=-1), ["simulate", "--stop-time", "-1"], ValueError),
    (dict(gain=math.inf), ["simulate", "--gain", "inf"], ValueError),
    (dict(gain="abc"), ["simulate", "--gain", "abc"], TypeError),
    (dict(solver="rk5"), ["simulate", "--solver", "rk5"], ValueError),
    (dict(q0=(1, 2)), ["simulate", "--q0", "1,2"], ValueError),
    (dict(q0=(1, math.inf, 2)), ["simulate", "--q0", "1,inf,2"], ValueError),
    (dict(q0=(1, "x", 2)), ["simulate", "--q0", "1,x,2"], TypeError),
    (dict(step=1e-9, stop_time=100), ["simulate", "--step", "1e-9", "--stop-time", "100"], ValueError),
    # A count of steps too large for its digits is said with an exponent, not cut.
    (dict(step=1e-10, stop_time=1e280), ["simulate", "--step", "1e-10", "--stop-time", "1e280"], ValueError),
    # An int beyond the range of doubles is a value out of range, as 1e400 is.
    (dict(stop_time=2**2000), ["simulate", "--stop-time", str(2**2000)], ValueError),
    (dict(q0=(2**2000, 0, 0)), ["simulate", "--q0", f"{2**2000},0,0"], ValueError),
    (dict(gain=np.array([1.0, 2.0])), ["simulate", "--gain", "[1. 2.]"], TypeError),
]
OPTION_NAMES = {"--step": "step", "--stop-time": "stop_time", "--gain": "gain", "--solver": "solver",
                "--q0": "q0"}


def program_message(args):
    ran = run_program(*args, "--no-plot", "--out", "/dev/null/none")
    assert ran.returncode == 2, ran.stderr
    message = ran.stderr.splitlines()[0].removeprefix("varnholt simulate: ")
    for option, name in OPTION_NAMES.items():
        message = message.replace(option, name)
    return message


@pytest.mark.parametrize("kwargs,args,error", BAD_ARGUMENTS, ids=lambda c: str(c))
def test_bad_arguments_raise_the_programs_texts(kwargs, args, error):
    with pytest.raises(error) as refused:
        varnholt.simulate(**kwargs)
    message = program_message(args)
    if kwargs.get("q0") == (1, 2):  # the pose is shown as given: a tuple, a list
        message = message.replace("'1,2'", "'(1, 2)'")
    assert str(refused.value) == message


HUGE = f"'{str(2**2000)[:80]}...' (603 characters)"


@pytest.mark.parametrize("call,error,text", [
    (lambda: varnholt.query("sf_get_check_sum", "chart", np.array([1, 2])), TypeError,
     "query: argument 3 is text or a number, not ndarray"),
    (lambda: varnholt.query("sf_get_check_sum", "chart", 2**2000), ValueError,
     f"query: argument 3: {HUGE} is out of the range of a double"),
    (lambda: varnholt.query("\udcff"), ValueError,
     "query: argument 1: '\\udcff' is no UTF-8 text (it holds a lone surrogate)"),
    # Not cut at the NUL (that would ask sf_get_check_sum alone): refused.
    (lambda: varnholt.query("sf_get_check_sum\0chart", 2), ValueError,
     "query: argument 1: 'sf_get_check_sum\\x00chart' holds a NUL character"),
    (lambda: varnholt.simulate(solver="rk4\0"), ValueError, "solver: 'rk4\\x00' is not a solver (rk4 or euler)"),
    (lambda: varnholt.simulate(solver="\udcff"), ValueError, "solver: '\\udcff' is not a solver (rk4 or euler)"),
    (lambda: varnholt.eval_block("c1\0", [0, 0, 0]), ValueError, "unknown chart 'c1\\x00' (c1, c2 or c3)"),
    (lambda: varnholt.Simulation().advance_to(2**2000), ValueError,
     f"advance_to: {HUGE} is out of the range of a double"),
])
def test_values_of_no_double_or_no_c_text_are_refused_in_words(call, error, text):
    with pytest.raises(error) as refused:
        call()
    assert str(refused.value) == text


@pytest.mark.parametrize("chart,inputs,args,error", [
    ("c4", [[0]], ["eval", "c4", "0"], ValueError),
    ("c1", [[0, 0]], ["eval", "c1", "0", "0"], ValueError),
    ("c2", [[0] * 7], ["eval", "c2"] + ["0"] * 7, ValueError),
    (1, [[0, 0, 0]], ["eval", "1", "0", "0", "0"], TypeError),
])
def test_eval_block_refuses_as_the_program_refuses(chart, inputs, args, error):
    with pytest.raises(error) as refused:
        varnholt.eval_block(chart, inputs)
    ran = run_program(*args)
    assert ran.returncode == 2
    assert ran.stderr.splitlines()[0] == f"varnholt eval: {refused.value}"
