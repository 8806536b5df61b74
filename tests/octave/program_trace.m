## TRACE = program_trace (PROGRAM, DIR, ARGS): the trace of `varnholt simulate
## ARGS`, read from the trace.mat it writes into DIR.
function trace = program_trace (program, dir, args, status)
  if (nargin < 4)
    status = 0;
  endif
  run_program (program, sprintf ("simulate --out '%s' --no-plot --no-view %s", dir, args), status);
  trace = load (fullfile (dir, "trace.mat"));
endfunction
