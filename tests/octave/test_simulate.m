## varnholt_simulate gives the program's trace to the bit: the defaults, the
## default call spelled out, Euler, another gain and start pose; and its help.
function test_simulate (program, scratch)
  mkdir (scratch);
  runs = {
    "defaults", {}, ""
    "spelled out", {"StopTime", 2*pi, "Step", 1e-3, "Solver", "rk4", "Gain", 20, "Q0", [0 0 0]}, ""
    "euler", {"Solver", "euler", "StopTime", 1.5}, "--solver euler --stop-time 1.5"
    "gain and pose", {"gain", 7.5, "q0", [0.3; -0.2; 0.9], "StopTime", 2, "Step", 2.5e-3}, "--gain 7.5 --q0 0.3,-0.2,0.9 --stop-time 2 --step 2.5e-3"
  };
  for i = 1:rows (runs)
    r = varnholt_simulate (runs{i, 2}{:});
    same_trace (r, program_trace (program, fullfile (scratch, num2str (i)), runs{i, 3}), runs{i, 1});
  endfor
  assert (rows (r.t), 801);  # 2 s in 2.5 ms steps, both ends
  ## help varnholt_simulate tells the settings.
  text = evalc ("help varnholt_simulate");
  for name = {"StopTime", "Step", "Solver", "Gain", "Q0", "SaveState", "Resume"}
    assert (! isempty (strfind (text, name{1})), name{1});
  endfor
endfunction
