// FNV-1a digest of MATLAB values.
#include "sim/files/mx_digest.h"

#include <cstdio>
#include <cstring>

namespace sim {

namespace {
// Feeds values depth first into one running hash, which each further add continues, so the order
// of adding counts. Class, complexity and dimensions go in as eight-byte words ahead of the
// contents. Any change to what is fed, or in what order, makes digests differ from ones kept
// earlier.
constexpr uint64_t kFnvPrime = 1099511628211ull;
constexpr int kMaxDepth = 64;
}  // namespace

uint64_t fnv1a(const void* p, size_t n, uint64_t hash) {
  const unsigned char* c = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) {
    hash ^= c[i];
    hash *= kFnvPrime;
  }
  return hash;
}

void MxDigest::bytes(const void* p, size_t n) { hash_ = fnv1a(p, n, hash_); }

void MxDigest::word(uint64_t w) {
  unsigned char b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(w >> (8 * i));
  bytes(b, 8);
}

std::string MxDigest::hex() const {
  // Sixteen digits, padded with zeros, and the terminator.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash_));
  return text;
}

void MxDigest::add(const mxArray* a) { add(a, 0); }

void MxDigest::add(const mxArray* a, int depth) {
  // Too deep a value is not an error here: one marker word stands for it, and its contents are not
  // visited.
  if (depth > kMaxDepth) {
    word(~0ull);
    return;
  }
  // The same five words a real 0-by-0 double feeds through the path below, so the two must change
  // together.
  if (!a) {
    word(mxDOUBLE_CLASS);
    word(0);
    word(2);
    word(0);
    word(0);
    return;
  }
  const mxClassID cls = mxGetClassID(a);
  word(static_cast<uint64_t>(cls));
  word(mxIsComplex(a) ? 1 : 0);
  // Trailing unit dimensions do not change a MATLAB value's size.
  mwSize rank = mxGetNumberOfDimensions(a);
  const mwSize* dims = mxGetDimensions(a);
  while (rank > 2 && dims[rank - 1] == 1) --rank;
  word(rank);
  for (mwSize i = 0; i < rank; ++i) word(dims[i]);
  const size_t n = mxGetNumberOfElements(a);
  const size_t size = mxGetElementSize(a);
  switch (cls) {
    case mxSTRUCT_CLASS: {
      const int nfields = mxGetNumberOfFields(a);
      word(static_cast<uint64_t>(nfields));
      for (int f = 0; f < nfields; ++f) {
        const char* name = mxGetFieldNameByNumber(a, f);
        // The length keeps neighbouring names apart: "ab", "c" and "a", "bc" have the same letters
        // but different words.
        word(std::strlen(name));
        bytes(name, std::strlen(name));
      }
      for (size_t i = 0; i < n; ++i)
        for (int f = 0; f < nfields; ++f) add(mxGetFieldByNumber_700(a, i, f), depth + 1);
      return;
    }
    case mxCELL_CLASS:
      for (size_t i = 0; i < n; ++i) add(mxGetCell_700(a, i), depth + 1);
      return;
    case mxCHAR_CLASS:
    case mxLOGICAL_CLASS: {
      // By value, whatever width the host stores them in.
      const unsigned char* p = static_cast<const unsigned char*>(mxGetData(a));
      for (size_t i = 0; i < n; ++i) {
        uint64_t v = 0;
        // Assembled lowest byte first: 'A' stored as 41 or as 41 00 (hex) gives 65 both times.
        for (size_t b = 0; b < size; ++b) v |= static_cast<uint64_t>(p[i * size + b]) << (8 * b);
        if (cls == mxLOGICAL_CLASS) v = v != 0;
        word(v);
      }
      return;
    }
    default:
      if (n == 0) return;
      bytes(mxGetData(a), n * size);
      if (mxIsComplex(a)) bytes(mxGetImagData(a), n * size);
      return;
  }
}

}  // namespace sim
