// MATLAB values as plain bytes, with no pointers, so that a value saved in one
// process can be rebuilt in another: class, complexity, size, then the
// elements (struct fields by name, cells in order, data little-endian as the
// host holds it). Reading checks every count against the bytes left and
// refuses, with an input error, whatever a writer of this format cannot have
// written.
#pragma once

#include <cstddef>
#include <string>

#include "sim/block.h"

namespace sim {

// Appends the bytes of `value` (null allowed: an empty struct field) to `out`.
// Cells of more than two dimensions are written as their M-by-N matrix.
void append_mx_bytes(const mxArray* value, std::string* out);

// Reads one value from `bytes` starting at `*pos` and moves `*pos` past it.
// Gives null for a written null. Throws Error(kInput) for bytes that are not
// a value; `*pos` is then unspecified and nothing is leaked.
MxPtr read_mx_bytes(const std::string& bytes, size_t* pos);

}  // namespace sim
