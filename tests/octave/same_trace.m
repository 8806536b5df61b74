## same_trace (R, TRACE, WHERE): varnholt_simulate's result R holds the
## program's trace, every column to the bit.
function same_trace (r, trace, where)
  for name = {"t", "q", "qdot", "p", "p_ref", "tracking_error"}
    same_bits (r.(name{1}), trace.(name{1}), [where "." name{1}]);
  endfor
endfunction
