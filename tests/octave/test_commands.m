## Every command call at the Octave prompt answers as `varnholt query --mat`
## answers it: the same class, size and value. Calls whose answer is an error
## or none are checked for that.
function test_commands (program, scratch)
  mkdir (scratch);
  file = fullfile (scratch, "answer.mat");
  ## {arguments as Octave gives them, the same for varnholt query}
  calls = {
    {"sf_get_check_sum"}, "sf_get_check_sum"
    {"sf_get_check_sum", "machine"}, "sf_get_check_sum machine"
    {"sf_get_check_sum", "exportedFcn"}, "sf_get_check_sum exportedFcn"
    {"sf_get_check_sum", "makefile"}, "sf_get_check_sum makefile"
    {"sf_get_check_sum", "target"}, "sf_get_check_sum target"
    {"sf_get_check_sum", "chart", 1}, "sf_get_check_sum chart 1"
    {"sf_get_check_sum", "chart", 2}, "sf_get_check_sum chart 2"
    {"sf_get_check_sum", "chart", 3}, "sf_get_check_sum chart 3"
    {"sf_get_check_sum", "chart", 4}, "sf_get_check_sum chart 4"
    {"get_autoinheritance_info", "Varnholt", 1, "Mh9XJCXlJ7egoxlpbLzT4G"}, "get_autoinheritance_info Varnholt 1 Mh9XJCXlJ7egoxlpbLzT4G"
    {"get_autoinheritance_info", "Varnholt", 2, "kxvSXqfA7NvGRuPcpCFCTG"}, "get_autoinheritance_info Varnholt 2 kxvSXqfA7NvGRuPcpCFCTG"
    {"get_autoinheritance_info", "Varnholt", 3, "lpkTdgy4L5xwNO4CbXUJqF"}, "get_autoinheritance_info Varnholt 3 lpkTdgy4L5xwNO4CbXUJqF"
    {"get_autoinheritance_info", "Varnholt", 1, "kxvSXqfA7NvGRuPcpCFCTG"}, "get_autoinheritance_info Varnholt 1 kxvSXqfA7NvGRuPcpCFCTG"
    {"get_eml_resolved_functions_info", "Varnholt", 1}, "get_eml_resolved_functions_info Varnholt 1"
    {"get_eml_resolved_functions_info", "Varnholt", 2}, "get_eml_resolved_functions_info Varnholt 2"
    {"get_eml_resolved_functions_info", "Varnholt", 3}, "get_eml_resolved_functions_info Varnholt 3"
    {"get_eml_resolved_functions_info", "Varnholt", 4}, "get_eml_resolved_functions_info Varnholt 4"
    {"sf_debug_api", "machines"}, "sf_debug_api machines"
    {"sf_debug_api", "charts"}, "sf_debug_api charts"
    {"sf_debug_api", "instances"}, "sf_debug_api instances"
    {"sf_debug_api", "line_count", 1, 3}, "sf_debug_api line_count 1 3"
  };
  for i = 1:rows (calls)
    run_program (program, sprintf ("query --mat '%s' %s", file, calls{i, 2}));
    expected = load (file).ans;
    delete (file);
    same_value (Varnholt_sfun (calls{i, 1}{:}), expected, calls{i, 2});
  endfor

  ## No answer: the unlock gives none, in Octave as in the program.
  run_program (program, sprintf ("query --mat '%s' sf_mex_unlock", file), 1);
  Varnholt_sfun ("sf_mex_unlock");
  assert (! exist (file, "file"));

  ## A call the library does not answer is its MATLAB error, with Octave's
  ## name of the MEX file before the library's text.
  out = run_program (program, "query bogus", 1);
  assert (! isempty (strfind (out, "Unsuccessful command.")));
  try
    Varnholt_sfun ("bogus");
    error ("an unknown command was answered");
  catch err
    assert (err.message, "Varnholt_sfun: Unsuccessful command.");
  end_try_catch
  ## ... and the library answers on.
  same_value (Varnholt_sfun ("sf_get_check_sum"), calls_answer (program, file), "after the error");
endfunction

function a = calls_answer (program, file)
  run_program (program, sprintf ("query --mat '%s' sf_get_check_sum", file));
  a = load (file).ans;
endfunction
