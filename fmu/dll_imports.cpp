// Reading a PE image's import directory: the DOS header points to the PE
// header, whose optional header's data directory 1 gives the import
// descriptors' address (an RVA, mapped to a file offset through the section
// table); each 20-byte descriptor names its DLL by the RVA of a
// NUL-terminated text, and an all-zero descriptor ends the list.
#include "fmu/dll_imports.h"

#include <cstdint>
#include <cstring>

namespace fmu {

namespace {

constexpr std::size_t kDescriptorSize = 20;
constexpr std::size_t kSectionSize = 40;

class Image {
 public:
  explicit Image(const std::string& bytes) : bytes_(bytes) {}

  // The offset of the first import descriptor; false with why.
  bool find_imports(std::size_t* first, std::string* error) {
    std::uint32_t pe = 0;
    if (!u32(0x3c, &pe) || bytes_.compare(0, 2, "MZ") != 0 || pe > bytes_.size() ||
        bytes_.compare(pe, 4, std::string("PE\0\0", 4)) != 0)
      return fail("not a PE image", error);
    std::uint16_t sections = 0, optional_size = 0, magic = 0;
    const std::size_t optional = pe + 24;
    if (!u16(pe + 6, &sections) || !u16(pe + 20, &optional_size) || !u16(optional, &magic))
      return fail("its PE header is cut short", error);
    // PE32+ (64-bit) has its data directories 16 bytes further on than PE32.
    const std::size_t directories = optional + (magic == 0x20b ? 112 : 96);
    std::uint32_t import_rva = 0;
    if (!u32(directories + 8, &import_rva))
      return fail("its data directories are cut short", error);
    section_table_ = optional + optional_size;
    sections_ = sections;
    if (import_rva == 0) return fail("it imports no DLL", error);
    if (!offset_of(import_rva, first))
      return fail("its import directory lies outside the file", error);
    return true;
  }

  // The name's offset of the descriptor at `at`; 0 at the end of the list.
  bool name_at(std::size_t at, std::size_t* name, std::string* error) {
    if (at + kDescriptorSize > bytes_.size())
      return fail("its import directory is cut short", error);
    if (bytes_.compare(at, kDescriptorSize, std::string(kDescriptorSize, '\0')) == 0) {
      *name = 0;
      return true;
    }
    std::uint32_t rva = 0;
    u32(at + 12, &rva);
    if (!offset_of(rva, name) || bytes_.find('\0', *name) == std::string::npos)
      return fail("an imported DLL's name lies outside the file", error);
    return true;
  }

 private:
  bool fail(const char* why, std::string* error) {
    *error = why;
    return false;
  }
  bool u16(std::size_t at, std::uint16_t* v) const {
    if (at + 2 > bytes_.size()) return false;
    *v = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes_[at]) |
                                    static_cast<unsigned char>(bytes_[at + 1]) << 8);
    return true;
  }
  bool u32(std::size_t at, std::uint32_t* v) const {
    std::uint16_t low = 0, high = 0;
    if (!u16(at, &low) || !u16(at + 2, &high)) return false;
    *v = low | static_cast<std::uint32_t>(high) << 16;
    return true;
  }
  bool offset_of(std::uint32_t rva, std::size_t* offset) const {
    for (std::size_t i = 0; i < sections_; ++i) {
      const std::size_t s = section_table_ + i * kSectionSize;
      std::uint32_t virtual_size = 0, address = 0, raw_size = 0, raw_at = 0;
      if (!u32(s + 8, &virtual_size) || !u32(s + 12, &address) || !u32(s + 16, &raw_size) ||
          !u32(s + 20, &raw_at))
        return false;
      if (rva >= address && rva - address < raw_size) {
        *offset = raw_at + (rva - address);
        return *offset < bytes_.size();
      }
    }
    return false;
  }

  const std::string& bytes_;
  std::size_t section_table_ = 0, sections_ = 0;
};

bool same_file_name(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Calls `each(offset of the name)` for every imported DLL.
template <class Each>
bool for_each_import(const std::string& bytes, std::string* error, Each each) {
  Image image(bytes);
  std::size_t at = 0;
  if (!image.find_imports(&at, error)) return false;
  for (;; at += kDescriptorSize) {
    std::size_t name = 0;
    if (!image.name_at(at, &name, error)) return false;
    if (name == 0) return true;
    each(name);
  }
}

}  // namespace

bool dll_imports(const std::string& bytes, std::vector<std::string>* names, std::string* error) {
  names->clear();
  return for_each_import(bytes, error,
                         [&](std::size_t at) { names->push_back(bytes.c_str() + at); });
}

bool rename_dll_import(std::string* bytes, const std::string& from, const std::string& to,
                       std::string* error) {
  if (to.size() > from.size()) {
    *error = "the new name " + to + " is longer than " + from;
    return false;
  }
  std::size_t found = std::string::npos;
  if (!for_each_import(*bytes, error, [&](std::size_t at) {
        if (found == std::string::npos && same_file_name(bytes->c_str() + at, from)) found = at;
      }))
    return false;
  if (found == std::string::npos) {
    *error = "it does not import " + from;
    return false;
  }
  bytes->replace(found, from.size(), to + std::string(from.size() - to.size(), '\0'));
  return true;
}

}  // namespace fmu
