## Many runs in one session leave the memory where the first ones left it:
## neither the results, the samples nor the arrays that carry the blocks pile
## up. (A leak check, not a target: leaking only the blocks' own arrays grows
## the session by more than a megabyte over these runs, a clean session by
## none after its first runs.)
function test_memory (program, scratch)
  for i = 1:20
    runs ();
  endfor
  before = resident_bytes ();
  for i = 1:150
    runs ();
  endfor
  grown = resident_bytes () - before;
  assert (grown < 512e3, sprintf ("the session grew by %d bytes over 150 runs", grown));
endfunction

## A run to its end and one stopped by a block's error.
function runs ()
  r = varnholt_simulate ("StopTime", 1);
  [~, e] = varnholt_simulate ("Q0", [NaN 0 0]);
endfunction

function bytes = resident_bytes ()
  pages = str2num (fileread ("/proc/self/statm"));
  bytes = pages(2) * 4096;
endfunction
