## Many runs in one session leave the memory where the first ones left it:
## neither the results, the samples nor the library's arrays pile up. (A
## leak check, not a target: the bound is many times a run's samples.)
function test_memory (program, scratch)
  for i = 1:10
    r = varnholt_simulate ("StopTime", 1);
  endfor
  before = resident_bytes ();
  for i = 1:150
    r = varnholt_simulate ("StopTime", 1);
    [~, e] = varnholt_simulate ("Q0", [NaN 0 0]);
  endfor
  grown = resident_bytes () - before;
  ## One run's result is 1001 samples of 14 doubles, 112 kB; 150 kept would be 17 MB.
  assert (grown < 4e6, sprintf ("the session grew by %d bytes over 150 runs", grown));
endfunction

function bytes = resident_bytes ()
  pages = str2num (fileread ("/proc/self/statm"));
  bytes = pages(2) * 4096;
endfunction
