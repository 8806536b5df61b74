"""The Varnholt arm model from Python.

Runs the arm's closed tracking loop through the model library, exactly as the
``varnholt`` program runs it, and gives the samples as NumPy arrays::

    import varnholt
    r = varnholt.simulate(stop_time=1.0, gain=20.0, q0=(0.3, -1.2, 2.0))
    r.t, r.q, r.tracking_error, r.summary

``sweep`` runs many such simulations as tasks on a Dask cluster.
"""

import math
import os

from varnholt import _core
from varnholt._errors import BlockError
from varnholt._core import Result, Simulation, __version__, eval_block, query

# A fork waits for a call in another thread to leave the engine, so that the
# child's engine is whole and free (see python/core/fork_guard.cpp).
os.register_at_fork(before=_core._engine_before_fork,
                    after_in_parent=_core._engine_after_fork_in_parent,
                    after_in_child=_core._engine_after_fork_in_child)

__all__ = ["__version__", "BlockError", "Result", "Simulation", "eval_block", "query", "simulate", "sweep"]


def simulate(stop_time=2 * math.pi, step=1e-3, solver="rk4", gain=20.0, q0=(0.0, 0.0, 0.0),
             keep_samples=True):
    """Runs the tracking loop from t = 0 to ``stop_time`` and gives its Result.

    The settings are those of ``varnholt simulate`` (its --stop-time, --step,
    --solver, --gain, --q0), refused with its texts. A block error raises
    BlockError, whose ``result`` holds the samples finished before it. With
    ``keep_samples=False`` the Result has its summary only, and the run's
    memory does not grow with its length.
    """
    run = Simulation(stop_time=stop_time, step=step, solver=solver, gain=gain, q0=q0,
                     keep_samples=keep_samples)
    try:
        run.advance_to(math.inf)
    except BlockError as error:
        error.result = run._take_result()
        raise
    return run._take_result()


def __getattr__(name):
    # varnholt.sweep, the module that is also the function, is imported when
    # first asked for: `python3 -m varnholt.sweep` finds it not yet imported.
    if name == "sweep":
        import importlib

        return importlib.import_module("varnholt.sweep")
    raise AttributeError(f"module 'varnholt' has no attribute '{name}'")
