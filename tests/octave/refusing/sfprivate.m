## An sfprivate that refuses every call with an identifier of its own and a
## message holding a format directive: put before the build's on the path, it
## shows whether the library's trapped MATLAB calls keep both as they are.
function varargout = sfprivate (varargin)
  error ("Refusing:sfprivate", "sfprivate %s refused (100%%s sure)", varargin{1});
endfunction
