// varnholt query: not built yet.
#include <cstdio>

#include "cli/commands.h"

int run_query(const std::vector<std::string>&) {
  std::fprintf(stderr, "varnholt query: not built yet\n");
  return kExitFailure;
}
