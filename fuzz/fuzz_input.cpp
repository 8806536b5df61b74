// Reading numbers, texts and MATLAB arrays from a fuzzer's bytes.
#include "fuzz/fuzz_input.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace fuzz {

namespace {

// number() picks an entry with the selector modulo 18, so entry 0 is also what an exhausted input
// yields. The two ten-digit values lie one past either end of the int32 range.
constexpr double kEdgeNumbers[] = {
    0.0,
    -0.0,
    1.0,
    -1.0,
    2.0,
    3.0,
    4.0,
    111.7,
    117.0,
    2147483648.0,
    -2147483649.0,
    std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::max(),
    std::numeric_limits<double>::denorm_min(),
    1e300,
    0.5,
};
constexpr std::size_t kEdgeCount = sizeof kEdgeNumbers / sizeof kEdgeNumbers[0];

// Element counts stay small: the point is shapes and classes, not bulk.
constexpr std::size_t kMaxElements = 64;
constexpr std::size_t kMaxDims = 4;
constexpr std::size_t kMaxFields = 6;

const char* const kFieldNames[] = {"x",
                                   "y",
                                   "z",
                                   "model",
                                   "chart",
                                   "chartChecksum",
                                   "varInfo",
                                   "name",
                                   "type",
                                   "is_active_c1_Varnholt",
                                   "is_active_c2_Varnholt",
                                   "is_active_c3_Varnholt"};

// make_array indexes this table with a literal 11, so the two must change together. The double
// class has to stay first: kind 0 takes entry 0 without reading a class byte.
const mxClassID kNumericClasses[] = {mxDOUBLE_CLASS, mxSINGLE_CLASS, mxINT8_CLASS,   mxUINT8_CLASS,
                                     mxINT16_CLASS,  mxUINT16_CLASS, mxINT32_CLASS,  mxUINT32_CLASS,
                                     mxINT64_CLASS,  mxUINT64_CLASS, mxLOGICAL_CLASS};

void fill_bytes(Input& in, void* data, std::size_t bytes) {
  auto* out = static_cast<uint8_t*>(data);
  for (std::size_t i = 0; i < bytes; ++i) out[i] = in.byte();
}

// Dimensions whose product stays within kMaxElements.
std::size_t make_dims(Input& in, mwSize* dims) {
  std::size_t ndims = 2 + in.small(kMaxDims - 2);
  std::size_t count = 1;
  for (std::size_t d = 0; d < ndims; ++d) {
    // The limit is what still fits: after 4, 4 and 4 the count is 64, so a fourth dimension can
    // only be 0 or 1. Once a dimension is 0 the product stays 0, and the test keeps that from
    // becoming a division by zero.
    std::size_t limit = count == 0 ? 4 : kMaxElements / count;
    dims[d] = in.small(limit < 4 ? limit : 4);
    count *= dims[d];
  }
  return ndims;
}

mxArray* make_numeric(Input& in, mxClassID cls) {
  mwSize dims[kMaxDims];
  std::size_t ndims = make_dims(in, dims);
  // A logical array reads no byte here, because the class test comes first.
  bool complex = cls != mxLOGICAL_CLASS && (in.byte() & 7) == 0;
  mxArray* a = mxCreateNumericArray_700(ndims, dims, cls, complex ? mxCOMPLEX : mxREAL);
  if (a == nullptr) return nullptr;
  std::size_t n = mxGetNumberOfElements(a);
  // Doubles go through number() so that edge values turn up often; the other classes take raw
  // bytes, so a logical element may hold something other than 0 or 1.
  if (cls == mxDOUBLE_CLASS) {
    double* re = mxGetPr(a);
    for (std::size_t i = 0; i < n; ++i) re[i] = in.number();
    if (double* im = mxGetPi(a)) {
      for (std::size_t i = 0; i < n; ++i) im[i] = in.number();
    }
  } else {
    std::size_t size = mxGetElementSize(a);
    fill_bytes(in, mxGetData(a), n * size);
    if (void* im = mxGetImagData(a)) fill_bytes(in, im, n * size);
  }
  return a;
}

mxArray* make_char(Input& in) {
  // An odd byte gives a row string that ends at the text's first NUL; an even one gives a char
  // array of any shape, NULs included.
  if (in.byte() & 1) {
    std::string t = in.text(80);
    return mxCreateString(t.c_str());
  }
  mwSize dims[kMaxDims];
  std::size_t ndims = make_dims(in, dims);
  mxArray* a = mxCreateCharArray_730(ndims, dims);
  if (a == nullptr) return nullptr;
  fill_bytes(in, mxGetData(a), mxGetNumberOfElements(a) * mxGetElementSize(a));
  return a;
}

mxArray* make_struct(Input& in, int depth) {
  std::size_t nfields = in.small(kMaxFields);
  const char* names[kMaxFields];
  // Keeps the texts alive while names points into them, up to the creation of the struct.
  std::string owned[kMaxFields];
  for (std::size_t f = 0; f < nfields; ++f) {
    owned[f] = in.word(kFieldNames, sizeof kFieldNames / sizeof kFieldNames[0], 12);
    names[f] = owned[f].c_str();
  }
  mwSize m = in.small(2), n = in.small(3);
  // Repeated or invalid names are the host's to refuse: it gives null then.
  mxArray* s = mxCreateStructMatrix_730(m, n, static_cast<int>(nfields), names);
  if (s == nullptr) return nullptr;
  std::size_t count = mxGetNumberOfElements(s);
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t f = 0; f < nfields; ++f) {
      // A quarter of the byte values leave the field unset. An exhausted input reads 0, so it
      // stops adding nested values.
      if (in.byte() & 3)
        mxSetFieldByNumber_700(s, i, static_cast<int>(f), make_array(in, depth - 1));
    }
  }
  return s;
}

mxArray* make_cell(Input& in, int depth) {
  mwSize m = in.small(5), n = in.small(2);
  mxArray* c = mxCreateCellMatrix_700(m, n);
  if (c == nullptr) return nullptr;
  std::size_t count = mxGetNumberOfElements(c);
  for (std::size_t i = 0; i < count; ++i) {
    if (in.byte() & 3) mxSetCell_700(c, i, make_array(in, depth - 1));
  }
  return c;
}

}  // namespace

// The position never passes the size, which keeps remaining() from wrapping below zero.
uint8_t Input::byte() { return pos_ < size_ ? data_[pos_++] : 0; }

uint32_t Input::u32() {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | byte();
  return v;
}

std::size_t Input::small(std::size_t limit) {
  uint8_t b = byte();
  // Half of the values are 0..3, the rest spread over the whole range.
  std::size_t v = (b & 0x80) ? b & 3 : b & 0x7f;
  // With limit 4, byte 0x09 gives 9 % 5 = 4 and byte 0x86 gives 2. No result exceeds 127, however
  // large the limit. A byte is used up even when the limit is 0.
  return limit == 0 ? 0 : v % (limit + 1);
}

double Input::number() {
  uint8_t selector = byte();
  // Of the 256 selectors, 160 give an edge value, 48 a whole number from -128 to 127, and 48 any
  // bit pattern.
  if (selector < 0xa0) return kEdgeNumbers[selector % kEdgeCount];
  if (selector < 0xd0) return static_cast<double>(static_cast<int8_t>(byte()));
  double d;
  uint8_t raw[sizeof d];
  fill_bytes(*this, raw, sizeof raw);
  std::memcpy(&d, raw, sizeof d);
  return d;
}

std::string Input::text(std::size_t limit) {
  std::size_t length = byte();
  // Bytes beyond the limit are not skipped; the next read gets them.
  if (length > limit) length = limit;
  std::string t;
  for (std::size_t i = 0; i < length && !empty(); ++i) t.push_back(static_cast<char>(byte()));
  return t;
}

std::string Input::word(const char* const* words, std::size_t count, std::size_t limit) {
  uint8_t selector = byte();
  // Each word owns 16 selectors: with 12 words, 35 picks word 2, and 192 or more reads a text
  // instead. From 16 words on, no selector leads to a text.
  if (selector < count * 16 && selector / 16 < count) return words[selector / 16];
  return text(limit);
}

mxArray* make_array(Input& in, int depth) {
  uint8_t kind = in.byte() % 8;
  // Structs and cells pass on depth - 1, so turning them into a plain numeric array at depth 0 is
  // what ends the recursion.
  if (depth <= 0 && kind >= 6) kind = 0;
  switch (kind) {
    case 0:
    case 1:
    case 2:
      return make_numeric(in, kNumericClasses[kind == 0 ? 0 : in.byte() % 11]);
    case 3:
      return make_numeric(in, mxDOUBLE_CLASS);
    case 4:
    case 5:
      return make_char(in);
    case 6:
      return make_struct(in, depth);
    default:
      return make_cell(in, depth);
  }
}

}  // namespace fuzz
