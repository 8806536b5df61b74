## same_value (A, B, WHERE): A and B have the same class, size and value,
## nested struct fields and cells included, doubles to the bit (NaN and the
## sign of zero too); else an error naming WHERE and the first difference.
function same_value (a, b, where)
  if (! strcmp (class (a), class (b)))
    error ("%s: class %s, expected %s", where, class (a), class (b));
  endif
  if (! isequal (size (a), size (b)))
    error ("%s: size %s, expected %s", where, mat2str (size (a)), mat2str (size (b)));
  endif
  if (isstruct (a))
    if (! isequal (fieldnames (a), fieldnames (b)))
      error ("%s: fields {%s}, expected {%s}", where, strjoin (fieldnames (a)', ","),
             strjoin (fieldnames (b)', ","));
    endif
    names = fieldnames (a);
    for i = 1:numel (a)
      for k = 1:numel (names)
        same_value (a(i).(names{k}), b(i).(names{k}),
                    sprintf ("%s(%d).%s", where, i, names{k}));
      endfor
    endfor
  elseif (iscell (a))
    for i = 1:numel (a)
      same_value (a{i}, b{i}, sprintf ("%s{%d}", where, i));
    endfor
  elseif (isfloat (a))
    if (iscomplex (a) != iscomplex (b))
      error ("%s: complexity differs", where);
    endif
    same_bits (real (a), real (b), where);
    same_bits (imag (a), imag (b), where);
  elseif (! isequal (a, b))
    error ("%s: values differ", where);
  endif
endfunction
