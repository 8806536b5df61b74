// Writing and reading MATLAB values as plain bytes.
#include "sim/files/mx_bytes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "sim/engine/error.h"
#include "sim/files/plain_bytes.h"

namespace sim {

namespace {

// Two mirrored recursions turn a MATLAB value into a byte string and back. The writer appends
// class, complexity flag, dimensions and contents; the reader takes them in that same order, so a
// change to one side needs the same change to the other. Children are encoded inline with no
// length of their own, so the reader finds where one ends only by parsing it. One cursor runs
// through all levels of the reading, and its final position goes back to the caller.
constexpr int kMaxDepth = 64;
constexpr uint32_t kMaxRank = 32;
constexpr uint32_t kMaxFieldName = 63;  // MATLAB's longest field name
constexpr uint8_t kNullClass = 0;       // mxUNKNOWN_CLASS: no value

// The numeric classes are consecutive in mxClassID, from double through uint64, so one range
// covers them; function handles fall outside it.
bool is_data_class(int cls) {
  return cls == mxLOGICAL_CLASS || cls == mxCHAR_CLASS ||
         (cls >= mxDOUBLE_CLASS && cls <= mxUINT64_CLASS);
}

void append(const mxArray* a, std::string* out, int depth) {
  // The outermost value has depth 0, so 64 levels below it pass and the 65th is refused, the same
  // bound the reader keeps.
  if (depth > kMaxDepth) throw Error(Error::kInput, "a value nested more than 64 levels deep");
  if (!a) {
    // A null is this one byte alone: the reader returns on it without looking for a flag or
    // dimensions.
    put_uint(out, kNullClass, 1);
    return;
  }
  const mxClassID cls = mxGetClassID(a);
  if (cls != mxSTRUCT_CLASS && cls != mxCELL_CLASS && !is_data_class(cls))
    throw Error(Error::kInput, std::string("a value of class ") + mxGetClassName(a) +
                                   " cannot be written as bytes");
  put_uint(out, static_cast<uint64_t>(cls), 1);
  put_uint(out, mxIsComplex(a) ? 1 : 0, 1);
  const mwSize* dims = mxGetDimensions(a);
  mwSize rank = mxGetNumberOfDimensions(a);
  // mxGetN multiplies all dimensions after the first, so a 2-by-3-by-4 cell is written as 2 by 12:
  // still 24 elements, in the same linear order.
  if (cls == mxCELL_CLASS) {
    put_uint(out, 2, 4);
    put_uint(out, mxGetM(a), 8);
    put_uint(out, mxGetN(a), 8);
  } else {
    put_uint(out, rank, 4);
    for (mwSize i = 0; i < rank; ++i) put_uint(out, dims[i], 8);
  }
  const size_t n = mxGetNumberOfElements(a);
  if (cls == mxSTRUCT_CLASS) {
    const int nfields = mxGetNumberOfFields(a);
    put_uint(out, static_cast<uint64_t>(nfields), 4);
    for (int f = 0; f < nfields; ++f) {
      const char* name = mxGetFieldNameByNumber(a, f);
      put_uint(out, std::strlen(name), 4);
      out->append(name);
    }
    // All fields of one element come before the next element: two elements with fields a and b
    // give a1, b1, a2, b2.
    for (size_t i = 0; i < n; ++i)
      for (int f = 0; f < nfields; ++f) append(mxGetFieldByNumber_700(a, i, f), out, depth + 1);
  } else if (cls == mxCELL_CLASS) {
    for (size_t i = 0; i < n; ++i) append(mxGetCell_700(a, i), out, depth + 1);
  } else {
    const size_t size = mxGetElementSize(a);
    // The whole real part goes first, then the whole imaginary part; an empty array's data pointer
    // is not touched.
    if (n != 0) out->append(static_cast<const char*>(mxGetData(a)), n * size);
    if (n != 0 && mxIsComplex(a)) out->append(static_cast<const char*>(mxGetImagData(a)), n * size);
  }
}

// The reader needs the width before it has an array to ask. It must equal what mxGetElementSize
// gave the writer, or the reader would lose its place in the bytes.
size_t element_size(int cls) {
  switch (cls) {
    case mxDOUBLE_CLASS:
    case mxINT64_CLASS:
    case mxUINT64_CLASS:
      return 8;
    case mxSINGLE_CLASS:
    case mxINT32_CLASS:
    case mxUINT32_CLASS:
      return 4;
    case mxINT16_CLASS:
    case mxUINT16_CLASS:
      return 2;
    default:
      return 1;  // int8, uint8, logical, char (one byte each in this host)
  }
}

// Holds both the bytes and the limits by reference, so they must outlive it.
class Reader {
 public:
  Reader(const std::string& bytes, size_t pos, const MxLimits& limits)
      : in_(bytes, pos, "not a saved value"), limits_(limits) {}
  size_t pos() const { return in_.pos(); }

  // Checks the whole header before creating an array. What is built is held by MxPtr, so a failure
  // further down frees it on the way out.
  MxPtr value(int depth) {
    if (depth > kMaxDepth || depth > limits_.depth)
      fail("a value nested more than " + std::to_string(std::min(kMaxDepth, limits_.depth)) +
           " levels deep");
    const int cls = static_cast<int>(get(1));
    if (cls == kNullClass) return nullptr;
    if (cls != mxSTRUCT_CLASS && cls != mxCELL_CLASS && !is_data_class(cls))
      fail("an unknown class code " + std::to_string(cls));
    const uint64_t complex = get(1);
    if (complex > 1 || (complex == 1 && (cls == mxSTRUCT_CLASS || cls == mxCELL_CLASS ||
                                         cls == mxCHAR_CLASS || cls == mxLOGICAL_CLASS)))
      fail("a complexity flag that its class cannot have");
    const uint64_t rank = get(4);
    // The upper bound also keeps the loop below inside dims, which has kMaxRank entries.
    if (rank < 2 || rank > kMaxRank || (cls == mxCELL_CLASS && rank != 2))
      fail("a dimension count of " + std::to_string(rank));
    mwSize dims[kMaxRank];
    uint64_t n = 1;
    // Dividing avoids forming a product that could wrap. With 100 bytes left after the second
    // dimension, 10 by 20 is refused, as 10 > 101 / 20 = 5. After a zero dimension n stays 0, but
    // later dimensions are still held to the bytes left.
    for (uint64_t i = 0; i < rank; ++i) {
      const uint64_t d = get(8);
      // Every element takes at least one byte, so no count beyond the bytes
      // left can be true (and none overflows).
      if (d > left() + 1 || (d != 0 && n > (left() + 1) / d)) fail("a size larger than its bytes");
      dims[i] = static_cast<mwSize>(d);
      n *= d;
    }
    if (n > limits_.elements)
      fail("a value of " + std::to_string(n) + " elements (at most " +
           std::to_string(limits_.elements) + " here)");
    if (cls == mxSTRUCT_CLASS) return structure(rank, dims, n, depth);
    if (cls == mxCELL_CLASS) return cells(dims, n, depth);
    const size_t size = element_size(cls);
    const size_t parts = complex ? 2 : 1;
    // Divides for the same reason: with 100 bytes left, a complex double may have at most 100 / 8
    // / 2 = 6 elements.
    if (n > left() / size / parts) fail("fewer data bytes than its size needs");
    MxPtr a(mxCreateNumericArray_700(static_cast<mwSize>(rank), dims, static_cast<mxClassID>(cls),
                                     complex ? mxCOMPLEX : mxREAL));
    if (!a) fail("a value the host cannot create");
    // Copied with memcpy because the data may start at any offset in the string, aligned for its
    // type or not.
    if (n != 0) std::memcpy(mxGetData(a.get()), take(n * size), n * size);
    if (n != 0 && complex) std::memcpy(mxGetImagData(a.get()), take(n * size), n * size);
    return a;
  }

 private:
  [[noreturn]] void fail(const std::string& what) { in_.fail(what); }
  uint64_t get(int width) { return in_.uint(width); }
  const char* take(size_t n) { return in_.take(n); }
  size_t left() const { return in_.left(); }

  MxPtr structure(uint64_t rank, const mwSize* dims, uint64_t n, int depth) {
    // For 1000 elements with 3000 bytes left, at most 3 fields pass. Without elements the count is
    // still held to the bytes left, since the names need them.
    const uint64_t nfields = get(4);
    if (nfields > limits_.fields)
      fail("a struct of " + std::to_string(nfields) + " fields (at most " +
           std::to_string(limits_.fields) + " here)");
    // Each field of each element takes a byte at least (a null): the struct
    // the host would create for more is refused before it is.
    if (nfields > left() || (n != 0 && nfields > left() / n)) fail("more struct fields than bytes");
    std::vector<std::string> names;
    for (uint64_t f = 0; f < nfields; ++f) {
      const uint64_t length = get(4);
      if (length == 0 || length > kMaxFieldName)
        fail("a field name of " + std::to_string(length) + " characters");
      names.emplace_back(take(length), length);
    }
    // Sorted, not pairwise: a struct of many fields costs n log n.
    std::vector<std::string_view> sorted(names.begin(), names.end());
    // Only the views are sorted; names keeps the written order, which gives the fields their
    // numbers.
    std::sort(sorted.begin(), sorted.end());
    const auto twice = std::adjacent_find(sorted.begin(), sorted.end());
    if (twice != sorted.end()) fail("the field name " + std::string(*twice) + " twice");
    std::vector<const char*> pointers;
    // Taken once names has stopped growing, since growth could move the strings and leave the
    // pointers dangling.
    for (const std::string& s : names) pointers.push_back(s.c_str());
    MxPtr s(mxCreateStructArray_700(static_cast<mwSize>(rank), dims, static_cast<int>(nfields),
                                    pointers.data()));
    if (!s) fail("a struct the host cannot create");
    // release() hands each child to the struct, which then owns it; if a later child fails,
    // freeing the struct frees those already set.
    for (uint64_t i = 0; i < n; ++i)
      for (uint64_t f = 0; f < nfields; ++f)
        mxSetFieldByNumber_700(s.get(), i, static_cast<int>(f), value(depth + 1).release());
    return s;
  }

  MxPtr cells(const mwSize* dims, uint64_t n, int depth) {
    // The rank check in value() let only two dimensions through for a cell, so these two describe
    // it whole.
    MxPtr c(mxCreateCellMatrix_700(dims[0], dims[1]));
    if (!c) fail("a cell array the host cannot create");
    for (uint64_t i = 0; i < n; ++i) mxSetCell_700(c.get(), i, value(depth + 1).release());
    return c;
  }

  sim::ByteReader in_;
  const MxLimits& limits_;
};

}  // namespace

// When a nested value is refused, the bytes appended before it stay in `out`.
void append_mx_bytes(const mxArray* value, std::string* out) { append(value, out, 0); }

// Bytes after the value are not looked at, so values appended one after another can be read by
// repeated calls with the same `pos`.
MxPtr read_mx_bytes(const std::string& bytes, size_t* pos, const MxLimits& limits) {
  Reader reader(bytes, *pos, limits);
  MxPtr value = reader.value(0);
  *pos = reader.pos();
  return value;
}

}  // namespace sim
