## A block's error is raised with the library's identifier, or given with the
## samples before it; so is a failing MATLAB function's; a later run is
## clean. Refused settings name themselves.
function test_errors (program, scratch)
  mkdir (scratch);
  try
    varnholt_simulate ("Q0", [NaN 0 0]);
    error ("a NaN start pose ran");
  catch err
    assert (err.identifier, "Coder:MATLAB:svd_matrixWithNaNInf");
    assert (! isempty (strfind (err.message, "Varnholt/Resolved rate")));
  end_try_catch

  ## Asked for, the error is given: the samples before it (none at t = 0) and
  ## what the program's trace holds.
  [r, e] = varnholt_simulate ("Q0", [0 NaN 0], "StopTime", 1);
  assert (e.identifier, "Coder:MATLAB:svd_matrixWithNaNInf");
  same_trace (r, program_trace (program, fullfile (scratch, "nan"), "--q0 0,nan,0 --stop-time 1", 3),
              "NaN pose");

  ## After the errors the library runs as fresh.
  [r, e] = varnholt_simulate ("StopTime", 1);
  assert (isempty (e));
  same_trace (r, program_trace (program, fullfile (scratch, "after"), "--stop-time 1"), "after");

  ## A MATLAB function the library calls fails: its identifier and text reach
  ## the error as they were (no trap flag loses the one, no format eats the
  ## other), and once it is back the library runs clean.
  refusing = fullfile (fileparts (mfilename ("fullpath")), "refusing");
  addpath (refusing);
  try
    varnholt_simulate ("StopTime", 0.1);
    error ("a run with a refusing sfprivate went on");
  catch err
    rmpath (refusing);
    assert (err.identifier, "Refusing:sfprivate");
    assert (! isempty (strfind (err.message, "sfprivate get_sfun_block_specialization refused (100%s sure)")));
  end_try_catch
  same_trace (varnholt_simulate ("StopTime", 1), program_trace (program, fullfile (scratch, "after"), "--stop-time 1"),
              "after the refusal");

  refusals = {
    {"Step", 0}, "Step must be greater than zero"
    {"StopTime", -1}, "StopTime must not be negative"
    {"Solver", "heun"}, "Solver: 'heun' is not a solver (rk4 or euler)"
    {"Q0", [1 2]}, "Q0 takes three joint angles [Q1 Q2 Q3]"
    {"Gain", Inf}, "Gain must be a finite number"
    {"Speed", 1}, "'Speed' is not a setting (StopTime, Step, Gain, Solver, Q0, SaveState, Resume)"
    {"Step"}, "the settings come in pairs: a name and its value"
    {"Resume", fullfile(scratch, "none.mat")}, ""
  };
  for i = 1:rows (refusals)
    try
      varnholt_simulate (refusals{i, 1}{:});
      error ("refusal %d ran", i);
    catch err
      if (isempty (refusals{i, 2}))
        assert (err.identifier, "varnholt:simulate:stateFile");
      else
        assert (err.identifier, "varnholt:simulate:settings");
        assert (err.message, refusals{i, 2});
      endif
    end_try_catch
  endfor
endfunction
