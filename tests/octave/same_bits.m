## same_bits (A, B, WHERE): the doubles of A and B are the same bits.
function same_bits (a, b, where)
  if (! isequal (size (a), size (b)))
    error ("%s: size %s, expected %s", where, mat2str (size (a)), mat2str (size (b)));
  endif
  bits_a = typecast (double (a(:)), "uint64");
  bits_b = typecast (double (b(:)), "uint64");
  differ = find (bits_a != bits_b, 1);
  if (! isempty (differ))
    error ("%s: element %d is %.17g, expected %.17g", where, differ, a(differ), b(differ));
  endif
endfunction
