// Comparing two values of a watched variable.
#include "cli/debug_watches.h"

#include <cmath>
#include <cstring>

namespace debug {

namespace {

// NaNs can differ in their payload bits, so they are matched before the byte comparison, which
// would call them different.
bool same_double(double a, double b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

bool same_value(const mxArray* a, const mxArray* b) {
  if (a == nullptr || b == nullptr) return a == b;
  // Only double data can be compared below, so any other class counts as changed.
  if (!mxIsDouble(a) || !mxIsDouble(b)) return false;
  const mwSize rank = mxGetNumberOfDimensions(a);
  if (rank != mxGetNumberOfDimensions(b)) return false;
  const mwSize* da = mxGetDimensions(a);
  const mwSize* db = mxGetDimensions(b);
  // Equal element counts are not enough: a 2x3 and a 3x2 array both hold six and are told apart
  // here.
  for (mwSize k = 0; k < rank; ++k)
    if (da[k] != db[k]) return false;
  const double* ea = mxGetPr(a);
  const double* eb = mxGetPr(b);
  const mwSize n = mxGetNumberOfElements(a);
  for (mwSize k = 0; k < n; ++k)
    if (!same_double(ea[k], eb[k])) return false;
  return true;
}

}  // namespace debug
