// The structure check of level-5 MAT files: the header, then every data
// element, arrays walked part by part with their lengths checked against
// their dimensions and class, all inside the bytes of the file.
#include "sim/files/mat_file_check.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace sim {

namespace {

constexpr std::size_t kHeaderBytes = 128;
constexpr uint16_t kVersion5 = 0x0100;
constexpr int kMaxDepth = 64;
constexpr uint32_t kMaxRank = 32;
constexpr uint32_t kMaxFieldNameLength = 4096;

// Data element types.
enum : uint32_t {
  miINT8 = 1,
  miUINT8 = 2,
  miINT16 = 3,
  miUINT16 = 4,
  miINT32 = 5,
  miUINT32 = 6,
  miSINGLE = 7,
  miDOUBLE = 9,
  miINT64 = 12,
  miUINT64 = 13,
  miMATRIX = 14,
  miCOMPRESSED = 15,
  miUTF8 = 16,
  miUTF16 = 17,
  miUTF32 = 18,
};

// Array classes (the low byte of the array flags).
enum : uint32_t {
  mxCELL = 1,
  mxSTRUCT = 2,
  mxCHAR = 4,
  mxDOUBLE = 6,
  mxUINT64 = 15,
};
constexpr uint32_t kComplexFlag = 0x800;

// Bytes per element of a numeric or text data type; 0 for any other type.
std::size_t type_size(uint32_t type) {
  switch (type) {
    case miINT8:
    case miUINT8:
    case miUTF8:
      return 1;
    case miINT16:
    case miUINT16:
    case miUTF16:
      return 2;
    case miINT32:
    case miUINT32:
    case miSINGLE:
    case miUTF32:
      return 4;
    case miDOUBLE:
    case miINT64:
    case miUINT64:
      return 8;
    default:
      return 0;
  }
}

std::size_t padded(std::size_t n) { return (n + 7) & ~static_cast<std::size_t>(7); }

struct Refusal {
  std::string why;
};

[[noreturn]] void refuse(std::size_t offset, const std::string& what) {
  char where[48];
  std::snprintf(where, sizeof where, " (at byte %zu)", offset);
  throw Refusal{what + where};
}

class Checker {
 public:
  Checker(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  void check() {
    if (size_ < kHeaderBytes) refuse(0, "shorter than a MAT file's header");
    if (data_[126] == 'I' && data_[127] == 'M') {
      swap_ = false;
    } else if (data_[126] == 'M' && data_[127] == 'I') {
      swap_ = true;
    } else {
      refuse(126, "no MAT file byte-order mark");
    }
    if (u16(124) != kVersion5) refuse(124, "not a MAT file of level 5");
    std::size_t at = kHeaderBytes;
    while (at < size_) {
      Element e = element(at, size_);
      if (e.type == miCOMPRESSED) refuse(at, "a compressed variable (not read)");
      if (e.type != miMATRIX) refuse(at, "a top-level element that is not an array");
      matrix(e, 0);
      at = e.end_padded;
    }
  }

 private:
  struct Element {
    uint32_t type = 0;
    std::size_t data = 0;        // offset of the element's data
    std::size_t bytes = 0;       // its stated length
    std::size_t end_padded = 0;  // where the next element starts
  };

  uint16_t u16(std::size_t at) const {
    uint16_t v;
    std::memcpy(&v, data_ + at, sizeof v);
    return swap_ ? static_cast<uint16_t>((v >> 8) | (v << 8)) : v;
  }
  uint32_t u32(std::size_t at) const {
    uint32_t v;
    std::memcpy(&v, data_ + at, sizeof v);
    return swap_ ? __builtin_bswap32(v) : v;
  }

  // The element whose tag is at `at`; it must lie before `limit`.
  Element element(std::size_t at, std::size_t limit) const {
    if (limit - at < 8) refuse(at, "an element tag cut short");
    Element e;
    const uint32_t first = u32(at);
    if ((first >> 16) != 0) {  // small data element: tag and data in 8 bytes
      e.type = first & 0xffff;
      e.bytes = first >> 16;
      if (e.bytes > 4) refuse(at, "a small data element longer than 4 bytes");
      e.data = at + 4;
      e.end_padded = at + 8;
      return e;
    }
    e.type = first;
    e.bytes = u32(at + 4);
    e.data = at + 8;
    if (e.bytes > limit - e.data) refuse(at, "an element longer than what holds it");
    // The last element of a parent may omit its padding.
    e.end_padded = e.data + padded(e.bytes);
    if (e.end_padded > limit) e.end_padded = limit;
    return e;
  }

  // An array: flags, dimensions, name, then the parts its class calls for,
  // filling the element exactly.
  void matrix(const Element& m, int depth) {
    if (depth > kMaxDepth) refuse(m.data, "arrays nested too deeply");
    if (m.bytes == 0) return;  // an empty array (an empty cell, say)
    const std::size_t end = m.data + m.bytes;

    Element flags = element(m.data, end);
    if (flags.type != miUINT32 || flags.bytes != 8) refuse(m.data, "array flags of the wrong form");
    const uint32_t word = u32(flags.data);
    const uint32_t cls = word & 0xff;
    const bool complex = (word & kComplexFlag) != 0;

    Element dims = element(flags.end_padded, end);
    if (dims.type != miINT32 || dims.bytes % 4 != 0)
      refuse(flags.end_padded, "dimensions of the wrong form");
    const uint32_t rank = static_cast<uint32_t>(dims.bytes / 4);
    if (rank < 2 || rank > kMaxRank) refuse(dims.data, "an array of impossible rank");
    // The element count, bounded by the file: every element takes at least a byte.
    std::size_t count = 1;
    for (uint32_t i = 0; i < rank; ++i) {
      const int32_t d = static_cast<int32_t>(u32(dims.data + 4 * i));
      if (d < 0) refuse(dims.data, "a negative dimension");
      if (d != 0 && count > size_ / static_cast<std::size_t>(d)) count = size_ + 1;
      else count *= static_cast<std::size_t>(d);
    }

    Element name = element(dims.end_padded, end);
    if (name.type != miINT8) refuse(dims.end_padded, "an array name of the wrong form");
    std::size_t at = name.end_padded;

    if (cls == mxCELL || cls == mxSTRUCT) {
      if (complex) refuse(m.data, "a complex cell or struct array");
      std::size_t per_element = 1;
      if (cls == mxSTRUCT) {
        Element length = element(at, end);
        if (length.type != miINT32 || length.bytes != 4)
          refuse(at, "a field name length of the wrong form");
        const uint32_t field_length = u32(length.data);
        if (field_length == 0 || field_length > kMaxFieldNameLength)
          refuse(at, "an impossible field name length");
        Element names = element(length.end_padded, end);
        if (names.type != miINT8 || names.bytes % field_length != 0)
          refuse(length.end_padded, "field names of the wrong form");
        per_element = names.bytes / field_length;
        for (std::size_t f = 0; f < per_element; ++f) {
          const uint8_t* slot = data_ + names.data + f * field_length;
          if (std::memchr(slot, 0, field_length) == nullptr)
            refuse(names.data, "a field name without its end");
        }
        at = names.end_padded;
      }
      // Each value is an array element of at least its 8-byte tag.
      if (per_element != 0 && count > (end - at) / 8 / per_element)
        refuse(at, "fewer values than the array's size");
      const std::size_t values = count * per_element;
      for (std::size_t i = 0; i < values; ++i) {
        Element v = element(at, end);
        if (v.type != miMATRIX) refuse(at, "a cell or field value that is not an array");
        matrix(v, depth + 1);
        at = v.end_padded;
      }
    } else if (cls == mxCHAR || (cls >= mxDOUBLE && cls <= mxUINT64)) {
      if (cls == mxCHAR && complex) refuse(m.data, "a complex text");
      for (int part = 0; part < (complex ? 2 : 1); ++part) {
        if (at == end && count == 0) break;  // an empty array may come without its data
        Element values = element(at, end);
        const std::size_t size = type_size(values.type);
        if (size == 0 || (cls != mxCHAR && values.type >= miUTF8))
          refuse(at, "array data of an unknown type");
        if (count > size_ || values.bytes != count * size)
          refuse(at, "array data whose length does not match its size");
        at = values.end_padded;
      }
    } else {
      refuse(m.data, "an array of a class that is not read (sparse, object or function)");
    }
    if (at != end) refuse(at, "bytes after the array's last part");
  }

  const uint8_t* data_;
  std::size_t size_;
  bool swap_ = false;
};

}  // namespace

bool check_mat_file(const uint8_t* data, std::size_t size, std::string* why) {
  try {
    Checker(data, size).check();
  } catch (const Refusal& r) {
    *why = r.why;
    return false;
  }
  return true;
}

bool check_mat_file(const std::string& path, std::string* why) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    *why = std::string(kMatFileUnreadable) + ": " +
           std::make_error_code(std::errc::is_a_directory).message();
    return false;
  }
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *why = std::string(kMatFileUnreadable) +
           (errno != 0 ? std::string(": ") + std::strerror(errno) : "");
    return false;
  }
  std::vector<uint8_t> bytes;
  char chunk[65536];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    if (bytes.size() > kMaxMatFileBytes) {
      *why = "larger than a MAT file the simulator reads";
      return false;
    }
  }
  return check_mat_file(bytes.data(), bytes.size(), why);
}

}  // namespace sim
