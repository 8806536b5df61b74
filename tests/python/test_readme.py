"""The README's Python example runs as written and makes what it says."""

import os
import re

import matplotlib.image

README = os.path.join(os.path.dirname(__file__), "..", "..", "README.md")


def python_examples():
    text = open(README).read()
    section = text[text.index("\n## Python\n"):]
    return re.findall(r"```python\n(.*?)```", section, flags=re.S)


def test_the_plot_example_writes_its_plot_and_the_programs_files(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    example = python_examples()[0]
    exec(compile(example, "README.md", "exec"), {})
    height, width, _ = matplotlib.image.imread(tmp_path / "arm.png").shape
    assert (width, height) == (1000, 400)
    assert (tmp_path / "trace.csv").read_text().startswith("t,q1,q2,q3,")
    assert (tmp_path / "trace.mat").read_bytes().startswith(b"MATLAB 5.0 MAT-file")
