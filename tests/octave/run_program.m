## OUT = run_program (PROGRAM, ARGS, STATUS): runs the varnholt program with
## the text ARGS and its output; an error unless it exits with STATUS
## (default 0).
function out = run_program (program, args, status)
  if (nargin < 3)
    status = 0;
  endif
  [got, out] = system (sprintf ("'%s' %s 2>&1", program, args));
  if (got != status)
    error ("varnholt %s exited with %d, expected %d:\n%s", args, got, status, out);
  endif
endfunction
