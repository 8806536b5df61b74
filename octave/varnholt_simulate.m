## -*- texinfo -*-
## @deftypefn  {} {@var{r} =} varnholt_simulate (@var{name}, @var{value}, @dots{})
## @deftypefnx {} {[@var{r}, @var{err}] =} varnholt_simulate (@dots{})
## Run the Varnholt arm's closed tracking loop through the model library
## @file{Varnholt_sfun.mex}, as @code{varnholt simulate} runs it: the same
## samples, bit for bit.
##
## The settings, each a name and its value (names in any letter case):
##
## @table @code
## @item StopTime
## simulate until this time in seconds (default @code{2*pi}, one revolution)
## @item Step
## the fixed step in seconds, > 0 (default @code{1e-3})
## @item Solver
## @code{rk4} or @code{euler} (default @code{rk4})
## @item Gain
## the feedback gain K (default 20)
## @item Q0
## the start pose, three joint angles in radians (default @code{[0 0 0]});
## NaN is accepted, to reproduce the resolved-rate block's error
## @item SaveState
## a file to save every block's and the integrator's state in at the stop
## time (the file @code{varnholt simulate --resume} reads)
## @item Resume
## a state file to go on from (one of @code{SaveState} or of
## @code{varnholt simulate --save-state}); the step, solver, gain and pose come
## from it, the samples start again at its last one
## @end table
##
## @var{r} is a struct of the samples, one row each: @code{t} and
## @code{tracking_error} (N-by-1), @code{q}, @code{qdot}, @code{p} and
## @code{p_ref} (N-by-3), as the program's @file{trace.mat} holds them.
##
## A block's error stops the run and is raised with the library's identifier
## (@code{err.identifier}, e.g. @code{Coder:MATLAB:svd_matrixWithNaNInf}).
## Asked for @var{err}, the error is not raised: @var{err} holds its
## @code{identifier} and @code{message} (empty when the run finished), and
## @var{r} the samples finished before it.
##
## @example
## r = varnholt_simulate ('StopTime', 2*pi, 'Step', 1e-3, 'Solver', 'rk4', ...
##                        'Gain', 20, 'Q0', [0 0 0]);
## plot (r.t, r.tracking_error)
## @end example
## @end deftypefn
function varargout = varnholt_simulate (varargin)
  varargout = cell (1, max (nargout, 1));
  [varargout{:}] = __varnholt_simulate__ (varargin{:});
endfunction
