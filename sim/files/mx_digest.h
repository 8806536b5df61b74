// A 64-bit digest (FNV-1a) of MATLAB values, over their class, sizes, field
// names and data: two values that load back equal have equal digests, and a
// damaged file almost surely does not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/runtime/mx.h"

namespace sim {

constexpr uint64_t kFnvOffsetBasis = 14695981039346656037ull;
// FNV-1a over `n` bytes, continuing from `hash`.
uint64_t fnv1a(const void* p, size_t n, uint64_t hash = kFnvOffsetBasis);

class MxDigest {
 public:
  void add(const mxArray* value);  // a null value counts as the empty double []
  uint64_t value() const { return hash_; }
  std::string hex() const;  // 16 lower-case hex digits

 private:
  void bytes(const void* p, size_t n);
  void word(uint64_t w);
  void add(const mxArray* value, int depth);
  uint64_t hash_ = kFnvOffsetBasis;
};

}  // namespace sim
