// MATLAB values as plain bytes, with no pointers, so that a value saved in one
// process can be rebuilt in another: class, complexity, size, then the
// elements (struct fields by name, cells in order, data little-endian as the
// host holds it). Reading checks every count against the bytes left and
// refuses, with an input error, whatever a writer of this format cannot have
// written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/engine/block.h"

namespace sim {

// Appends the bytes of `value` (null allowed: an empty struct field) to `out`.
// Cells of more than two dimensions are written as their M-by-N matrix.
void append_mx_bytes(const mxArray* value, std::string* out);

// The largest value a reader takes: a reader that knows the shape of the
// values it expects refuses bigger claims before it creates anything, so that
// what bytes can make it allocate is bounded by that shape, not by the bytes.
struct MxLimits {
  int depth = 64;                  // levels of struct and cell below the value
  uint64_t elements = UINT64_MAX;  // of any one value
  uint64_t fields = UINT64_MAX;    // of any one struct
};

// Reads one value from `bytes` starting at `*pos` and moves `*pos` past it.
// Gives null for a written null. Throws Error(kInput) for bytes that are not
// a value or exceed `limits`; `*pos` is then unspecified and nothing is
// leaked. Whatever the bytes claim, nothing is created for more elements (a
// struct's fields of each element counted) than there are bytes left, since
// each takes at least one.
MxPtr read_mx_bytes(const std::string& bytes, size_t* pos, const MxLimits& limits = {});

}  // namespace sim
