// A library that takes the MAT-file library's name but has none of its
// functions: what the program finds where a broken or foreign libmatio is
// installed.
extern "C" int varnholt_not_matio() { return 0; }
