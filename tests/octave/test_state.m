## State saved in Octave goes on in the program, and the program's in
## Octave: each resumed run is the program's resumed run, to the bit, and
## both faces save the same state at the same time.
function test_state (program, scratch)
  mkdir (scratch);
  from_octave = fullfile (scratch, "octave-state.mat");
  from_program = fullfile (scratch, "program-state.mat");

  first = varnholt_simulate ("StopTime", 3, "Gain", 12, "SaveState", from_octave);
  program_trace (program, fullfile (scratch, "first"), sprintf ("--stop-time 3 --gain 12 --save-state '%s'", from_program));

  ## Octave's state, resumed by the program and by Octave.
  resumed = program_trace (program, fullfile (scratch, "resumed"), sprintf ("--resume '%s'", from_octave));
  same_trace (varnholt_simulate ("Resume", from_octave), resumed, "Octave's state");
  ## The program's state, resumed by Octave.
  same_trace (varnholt_simulate ("Resume", from_program, "StopTime", 2*pi), resumed, "the program's state");
  ## Going on starts again at the saved sample.
  same_bits (resumed.t(1), first.t(end), "first resumed sample");

  ## The settings must agree with the file's.
  try
    varnholt_simulate ("Resume", from_octave, "Gain", 20);
    error ("a resume with another gain ran");
  catch err
    assert (err.identifier, "varnholt:simulate:settings");
  end_try_catch
endfunction
