"""Builds the package varnholt with the project's own CMake build: the
extension varnholt._core, and the host and model libraries it loads from
beside itself, installed as CMake's component `python` into the package.

The CMake build lives under build-python/ (setuptools' build folder, kept
apart from the developers' build/), so a second build (a wheel after pip
install) only checks what is up to date. CMAKE_BUILD_PARALLEL_LEVEL sets the
compile jobs (default: every core).
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = os.path.dirname(os.path.abspath(__file__))


def project_version():
    """CMake's project VERSION: the program, the FMU and the package carry it."""
    with open(os.path.join(ROOT, "CMakeLists.txt")) as f:
        found = re.search(r"^project\(\s*Varnholt\s+VERSION\s+([0-9.]+)", f.read(), re.MULTILINE)
    if found is None:
        raise RuntimeError("CMakeLists.txt names no project VERSION")
    return found.group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        import pybind11

        build = os.path.abspath(os.path.join(self.build_temp, "cmake"))
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 1)
        subprocess.run(["cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                        f"-DPython_EXECUTABLE={sys.executable}",
                        f"-Dpybind11_DIR={pybind11.get_cmake_dir()}",
                        "-DVARNHOLT_TESTS=OFF", "-DVARNHOLT_BENCH=OFF",
                        "-DVARNHOLT_PYTHON_INSTALL_DIR=."], check=True)
        subprocess.run(["cmake", "--build", build, "--target", "varnholt_python", "--parallel", jobs],
                       check=True)
        # The component installed (run paths as installed) into a staging
        # folder; its binaries go beside the package's Python files.
        target = os.path.dirname(os.path.abspath(self.get_ext_fullpath(ext.name)))
        os.makedirs(target, exist_ok=True)
        with tempfile.TemporaryDirectory() as staging:
            subprocess.run(["cmake", "--install", build, "--component", "python", "--prefix", staging],
                           check=True, stdout=subprocess.DEVNULL)
            package = os.path.join(staging, "varnholt")
            for name in os.listdir(package):
                if not name.endswith(".py"):
                    shutil.copy2(os.path.join(package, name), os.path.join(target, name))


setup(
    version=project_version(),
    ext_modules=[Extension("varnholt._core", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": "build-python"}},
    zip_safe=False,
)
