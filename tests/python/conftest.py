"""What the Python package's tests share: the varnholt program beside the
package, reading its CSV traces exactly, and comparing arrays bit for bit."""

import csv
import os
import subprocess

import numpy as np
import pytest

PROGRAM = os.environ.get("VARNHOLT_PROGRAM", "varnholt")
# The columns of the program's trace.csv, as the Result's arrays.
TRACE_COLUMNS = {
    "t": ["t"],
    "q": ["q1", "q2", "q3"],
    "qdot": ["qdot1", "qdot2", "qdot3"],
    "p": ["p_x", "p_y", "p_z"],
    "p_ref": ["p_ref_x", "p_ref_y", "p_ref_z"],
    "tracking_error": ["tracking_error"],
}


def run_program(*args, cwd=None, stdin=None):
    """The varnholt program, run without a shell."""
    return subprocess.run([PROGRAM, *map(str, args)], cwd=cwd, input=stdin,
                          capture_output=True, text=True, timeout=120)


def read_trace(path):
    """A trace CSV as the Result's arrays; 17-digit decimals read back exactly."""
    with open(path, newline="") as f:
        rows = list(csv.DictReader(f))
    arrays = {}
    for name, columns in TRACE_COLUMNS.items():
        a = np.array([[float(row[c]) for c in columns] for row in rows], dtype=np.float64)
        arrays[name] = a.reshape(len(rows)) if len(columns) == 1 else a.reshape(len(rows), 3)
    return arrays


def same_bits(a, b):
    """Equal arrays, element by element, down to the sign of zero and NaN's bits."""
    a, b = np.ascontiguousarray(a, dtype=np.float64), np.ascontiguousarray(b, dtype=np.float64)
    return a.shape == b.shape and np.array_equal(a.view(np.uint64), b.view(np.uint64))


def assert_result_is_trace(result, trace):
    for name in TRACE_COLUMNS:
        assert same_bits(getattr(result, name), trace[name]), name


@pytest.fixture
def program():
    return run_program
