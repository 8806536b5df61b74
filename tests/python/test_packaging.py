"""The package as a user installs it: pip from the source tree into a fresh
virtual environment, the wheel `python3 -m build` makes into a second one and
into a user's site, offline and with no PYTHONPATH; and a Dask worker of that
environment running a sweep. The source tree is built once for the module
(pip's build; the wheel's build after it finds everything up to date)."""

import csv
import glob
import os
import re
import shutil
import subprocess
import sys
import types
import zipfile

import pytest
from distributed import Client

from conftest import run_program
from test_sweep_cluster import START_TIMEOUT, Cluster

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD_TIMEOUT = 900  # seconds: the whole C++ build behind the extension

# Run in each installed environment: where varnholt comes from, its versions,
# and the default run's trace as the program's CSV writer writes it (every
# value to 17 digits: equal files are equal doubles).
CHECK = """
import importlib.metadata, sys, varnholt
varnholt.simulate().to_csv(sys.argv[1])
print(varnholt.__file__)
print(varnholt.__version__, importlib.metadata.version("varnholt"))
"""


def clean_environment(**extra):
    """This process's environment without PYTHONPATH, pip kept off the network
    and out of the user's cache."""
    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "PYTHONUSERBASE")}
    env.update(PIP_NO_INDEX="1", PIP_NO_CACHE_DIR="1", PIP_DISABLE_PIP_VERSION_CHECK="1")
    env.setdefault("CMAKE_BUILD_PARALLEL_LEVEL", "4")
    env.update(extra)
    return env


def run(argv, env=None, cwd=None, timeout=BUILD_TIMEOUT):
    ran = subprocess.run([str(a) for a in argv], env=env or clean_environment(), cwd=cwd,
                         capture_output=True, text=True, timeout=timeout)
    assert ran.returncode == 0, f"{argv}:\n{ran.stdout[-3000:]}\n{ran.stderr[-3000:]}"
    return ran


def source_files(directory, names):
    """The source tree without its builds and version control."""
    skipped = {n for n in names if n == "__pycache__" or n.endswith(".egg-info")}
    if os.path.samefile(directory, ROOT):
        skipped |= {n for n in names if n.startswith(("build", ".git", "out"))}
    return skipped


def fresh_venv(path):
    run([sys.executable, "-m", "venv", "--system-site-packages", path])
    return os.path.join(path, "bin", "python")


@pytest.fixture(scope="module")
def built(tmp_path_factory):
    work = tmp_path_factory.mktemp("packaging")
    source = work / "source"
    shutil.copytree(ROOT, source, ignore=source_files)
    from_source = fresh_venv(work / "from-source")
    run([from_source, "-m", "pip", "install", "--no-build-isolation", source], cwd=work)
    run([from_source, "-m", "build", "--wheel", "--no-isolation", "--outdir", work / "wheels", source],
        cwd=work)
    wheels = glob.glob(str(work / "wheels" / "*.whl"))
    assert len(wheels) == 1, wheels
    from_wheel = fresh_venv(work / "from-wheel")
    run([from_wheel, "-m", "pip", "install", wheels[0]], cwd=work)
    return types.SimpleNamespace(work=work, wheel=wheels[0], from_source=from_source,
                                 from_wheel=from_wheel)


@pytest.fixture(scope="module")
def program_trace(tmp_path_factory):
    out = tmp_path_factory.mktemp("program")
    ran = run_program("simulate", "--no-plot", "--out", out)
    assert ran.returncode == 0, ran.stderr
    return (out / "trace.csv").read_bytes()


def program_version():
    ran = run_program("--version")
    assert ran.returncode == 0, ran.stderr
    return ran.stdout.split()[-1]


def assert_installed_package_runs(python, prefix, work, program_trace, env=None):
    trace = work / f"trace-{os.path.basename(os.path.dirname(os.path.dirname(python)))}.csv"
    ran = run([python, "-c", CHECK, trace], env=env, cwd=work, timeout=120)
    location, versions = ran.stdout.splitlines()
    assert location.startswith(str(prefix) + os.sep), location
    assert versions.split() == [program_version()] * 2
    assert trace.read_bytes() == program_trace


def test_pip_installs_the_source_tree_into_a_virtual_environment(built, program_trace):
    assert_installed_package_runs(built.from_source, built.work / "from-source", built.work, program_trace)


def test_the_wheel_carries_its_libraries_and_installs_in_another_environment(built, program_trace):
    with zipfile.ZipFile(built.wheel) as wheel:
        names = set(wheel.namelist())
    for name in ("varnholt/libvarnholt_host.so", "varnholt/Varnholt_sfun.mexa64", "varnholt/sweep.py"):
        assert name in names
    assert [n for n in names if re.fullmatch(r"varnholt/_core\..*\.so", n)]
    assert_installed_package_runs(built.from_wheel, built.work / "from-wheel", built.work, program_trace)


def test_the_wheel_installs_into_a_users_site(built, program_trace):
    user = built.work / "user"
    env = clean_environment(PYTHONUSERBASE=str(user))
    # Debian's python is externally managed: a user's install says it means it.
    run([sys.executable, "-m", "pip", "install", "--user", "--break-system-packages", built.wheel],
        env=env, cwd=built.work)
    assert_installed_package_runs(sys.executable, user, built.work, program_trace, env=env)


def test_one_version_for_the_program_the_fmu_and_the_package(tmp_path):
    import varnholt

    ran = run_program("export-fmu", "--out", tmp_path / "Arm.fmu")
    assert ran.returncode == 0, ran.stderr
    with zipfile.ZipFile(tmp_path / "Arm.fmu") as fmu:
        description = fmu.read("modelDescription.xml").decode()
    start = description.index("<fmiModelDescription")
    head = description[start:description.index(">", start)]
    assert re.search(r'\sversion="([^"]*)"', head).group(1) == varnholt.__version__ == program_version()
    assert f'generationTool="varnholt export-fmu {varnholt.__version__}"' in head


def test_a_dask_worker_of_the_installed_environment_runs_a_sweep(built, tmp_path):
    env = clean_environment()
    cluster = Cluster(str(tmp_path), python=built.from_wheel, env=env)
    try:
        cluster.start(workers=1)
        client = cluster.client(workers=1)
        try:
            where = client.run(lambda: __import__("varnholt").__file__)
        finally:
            client.close()
        ran = run([built.from_wheel, "-m", "varnholt.sweep", "--gain", "5,20", "--stop-time", "0.3",
                   "--scheduler", cluster.address, "--quiet", "--out", tmp_path / "out"],
                  env=env, cwd=tmp_path, timeout=2 * START_TIMEOUT)
    finally:
        cluster.stop()
    assert [w.startswith(str(built.work / "from-wheel") + os.sep) for w in where.values()] == [True], where
    assert "2 points, 0 with an error" in ran.stdout
    with open(tmp_path / "out" / "results.csv", newline="") as f:
        assert [(r["gain"], r["status"]) for r in csv.DictReader(f)] == [("5.0", "ok"), ("20.0", "ok")]
