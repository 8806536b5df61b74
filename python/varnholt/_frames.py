"""A run's samples as a pandas DataFrame, in the columns of trace.csv."""

from varnholt._core import TRACE_COLUMNS


def trace_frame(samples):
    """`samples`: the Result's (N, 14) block. One row a sample, ``t`` the index."""
    import pandas

    # The frame has its own copy: the Result's arrays stay read-only and
    # the frame is a user's to change.
    return pandas.DataFrame(samples[:, 1:].copy(), columns=list(TRACE_COLUMNS[1:]),
                            index=pandas.Index(samples[:, 0].copy(), name=TRACE_COLUMNS[0]))
