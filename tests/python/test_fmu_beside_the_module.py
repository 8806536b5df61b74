"""The FMU and `import varnholt` in one process: the FMU's Varnholt.so loaded
with ctypes (as a Python FMI tool loads it) and stepped in one thread while
another thread simulates with the module; each run equals its run alone, bit
for bit. With a copy of its own (the FMU's default) the instance runs on a
host of its own; in the shared mode it runs on the host the module loaded, and
the two take turns on that host's lock."""

import ctypes
import os
import threading
import xml.etree.ElementTree as ElementTree
import zipfile

import numpy as np
import pytest

import varnholt
from conftest import same_bits

FMU = os.environ.get("VARNHOLT_FMU", "")
OUTPUTS = ["time", "q[1]", "q[2]", "q[3]", "p[1]", "p[2]", "p[3]", "error"]
STOP, STEP, GAIN = 1.0, 0.01, 15.0

LOGGER = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int, ctypes.c_char_p,
                          ctypes.c_char_p)


class Callbacks(ctypes.Structure):
    _fields_ = [("logger", LOGGER), ("allocateMemory", ctypes.c_void_p), ("freeMemory", ctypes.c_void_p),
                ("stepFinished", ctypes.c_void_p), ("componentEnvironment", ctypes.c_void_p)]


class Fmu:
    """An unpacked copy, its Varnholt.so loaded, and co-simulation runs of it."""

    def __init__(self, folder):
        with zipfile.ZipFile(FMU) as archive:
            archive.extractall(folder)
        self.folder = str(folder)
        description = ElementTree.parse(os.path.join(folder, "modelDescription.xml")).getroot()
        self.guid = description.get("guid").encode()
        refs = {v.get("name"): int(v.get("valueReference")) for v in description.iter("ScalarVariable")}
        self.outputs = (ctypes.c_uint * len(OUTPUTS))(*[refs[name] for name in OUTPUTS])
        self.gain = (ctypes.c_uint * 1)(refs["K"])
        self.lib = ctypes.CDLL(os.path.join(folder, "binaries", "linux64", "Varnholt.so"))
        self.lib.fmi2Instantiate.restype = ctypes.c_void_p
        self.lib.fmi2Instantiate.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.c_char_p, ctypes.c_char_p,
                                             ctypes.POINTER(Callbacks), ctypes.c_int, ctypes.c_int]
        self.lib.fmi2FreeInstance.argtypes = [ctypes.c_void_p]
        self.lib.fmi2SetupExperiment.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_double,
                                                 ctypes.c_double, ctypes.c_int, ctypes.c_double]
        for name in ("fmi2EnterInitializationMode", "fmi2ExitInitializationMode", "fmi2Terminate"):
            getattr(self.lib, name).argtypes = [ctypes.c_void_p]
        for name in ("fmi2GetReal", "fmi2SetReal"):
            getattr(self.lib, name).argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_uint), ctypes.c_size_t,
                                                ctypes.POINTER(ctypes.c_double)]
        self.lib.fmi2DoStep.argtypes = [ctypes.c_void_p, ctypes.c_double, ctypes.c_double, ctypes.c_int]

    def run(self, log):
        """The outputs at every communication point of one run; `log` gets every message."""
        logger = LOGGER(lambda env, name, status, category, message: log.append(
            f"{category.decode()}: {message.decode()}"))
        callbacks = Callbacks(logger, None, None, None, None)
        c = self.lib.fmi2Instantiate(b"beside", 1, self.guid, b"", ctypes.byref(callbacks), 0, 1)
        assert c, log
        values = (ctypes.c_double * len(OUTPUTS))()
        gain = (ctypes.c_double * 1)(GAIN)
        assert self.lib.fmi2SetupExperiment(c, 0, 0.0, 0.0, 1, STOP) == 0, log
        assert self.lib.fmi2EnterInitializationMode(c) == 0, log
        assert self.lib.fmi2SetReal(c, self.gain, 1, gain) == 0, log
        assert self.lib.fmi2ExitInitializationMode(c) == 0, log
        rows = []
        for _ in range(round(STOP / STEP) + 1):
            assert self.lib.fmi2GetReal(c, self.outputs, len(OUTPUTS), values) == 0, log
            rows.append(list(values))
            if len(rows) <= round(STOP / STEP):
                assert self.lib.fmi2DoStep(c, values[0], STEP, 1) == 0, log
        assert self.lib.fmi2Terminate(c) == 0, log
        self.lib.fmi2FreeInstance(c)
        return np.array(rows)


def mapped(path):
    """Whether the process has the file at `path` mapped (in any namespace)."""
    with open("/proc/self/maps") as maps:
        return any(line.rstrip().endswith(" " + path) for line in maps)


@pytest.mark.skipif(not FMU, reason="VARNHOLT_FMU names no FMU")
@pytest.mark.parametrize("isolation, own_host", [("namespace", True), ("shared", False)])
def test_the_fmu_stepped_while_the_module_simulates_gives_both_runs_alone(tmp_path, monkeypatch, isolation,
                                                                          own_host):
    monkeypatch.setenv("VARNHOLT_FMU_ISOLATION", isolation)
    fmu = Fmu(tmp_path / isolation)
    alone_log = []
    fmu_alone = fmu.run(alone_log)
    module_alone = varnholt.simulate(stop_time=STOP, gain=GAIN)
    # The module's host is the one it was built with; the FMU's instance has
    # the unpacked host to itself, or (shared) runs on the module's.
    host = os.path.join(fmu.folder, "binaries", "linux64", "libvarnholt_host.so")
    assert mapped(host) == own_host, alone_log
    assert any(line.startswith("logEvents: fmi2Instantiate: the instance ") for line in alone_log), alone_log

    for _ in range(5):
        together = {}

        def step_the_fmu():
            together["fmu"] = fmu.run([])

        def simulate():
            together["module"] = varnholt.simulate(stop_time=STOP, gain=GAIN)

        threads = [threading.Thread(target=step_the_fmu), threading.Thread(target=simulate)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        assert same_bits(together["fmu"], fmu_alone)
        for name in ("t", "q", "p", "tracking_error"):
            assert same_bits(getattr(together["module"], name), getattr(module_alone, name)), name
