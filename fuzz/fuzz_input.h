// Turning a fuzzer's bytes into the inputs of the library's entry points:
// numbers, texts, and MATLAB arrays of any class, shape and nesting.
//
// Every read is defined for every input: when the bytes run out, reads give
// zeros and empty texts, so a short input is still a valid (small) case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/runtime/mx.h"

namespace fuzz {

class Input {
 public:
  Input(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return pos_ >= size_; }
  std::size_t remaining() const { return size_ - pos_; }
  uint8_t byte();
  uint32_t u32();
  // A number in [0, limit]; small values most likely.
  std::size_t small(std::size_t limit);
  // A double: one of the edge values (0, -0, 1, -1, NaN, ±Inf, huge, tiny,
  // 111.7, 2^31) or eight raw bytes.
  double number();
  // A text of at most `limit` bytes: a length byte, then that many bytes.
  std::string text(std::size_t limit);
  // One of `count` words, or a fuzzed text when the selector misses them.
  std::string word(const char* const* words, std::size_t count, std::size_t limit);

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// A MATLAB array built from the bytes: any class the host has (numeric,
// logical, char, struct, cell), real or complex, up to 4 dimensions with
// empty ones, nested at most `depth` levels. The caller owns it.
mxArray* make_array(Input& in, int depth);

}  // namespace fuzz
