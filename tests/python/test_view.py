"""A view page made from the Python module's trace of a run equals, byte for
byte, the one `varnholt simulate` writes for the same run."""

import varnholt


def test_the_view_of_the_modules_trace_is_the_programs(program, tmp_path):
    run = program("simulate", "--no-plot", "--stop-time", "1.5", "--out", tmp_path / "run")
    assert run.returncode == 0, run.stderr
    varnholt.simulate(stop_time=1.5).to_csv(str(tmp_path / "module.csv"))
    view = program("view", tmp_path / "module.csv", "--solver", "rk4", "--gain", "20",
                   "--out", tmp_path / "module.html")
    assert view.returncode == 0, view.stderr
    programs = (tmp_path / "run" / "view.html").read_bytes()
    assert len(programs) > 100_000
    assert (tmp_path / "module.html").read_bytes() == programs
