// varnholt eval: not built yet.
#include <cstdio>

#include "cli/commands.h"

int run_eval(const std::vector<std::string>&) {
  std::fprintf(stderr, "varnholt eval: not built yet\n");
  return kExitFailure;
}
