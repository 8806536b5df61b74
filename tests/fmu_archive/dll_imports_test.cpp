// The import table of a Windows DLL read and renamed in its bytes (how the
// Windows loader gives each copy of the FMU's libraries a host of its own),
// on a small PE32+ image made here: one section holding two import
// descriptors, KERNEL32.dll's and the host's.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fmu/dll_imports.h"

namespace {

void put16(std::string* b, std::size_t at, std::uint16_t v) {
  (*b)[at] = static_cast<char>(v & 0xff);
  (*b)[at + 1] = static_cast<char>(v >> 8);
}
void put32(std::string* b, std::size_t at, std::uint32_t v) {
  put16(b, at, static_cast<std::uint16_t>(v & 0xffff));
  put16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}

// DOS header, PE header at 0x40, the optional header's import directory, one
// section mapping RVA 0x1000 to file offset 0x200; the descriptors there,
// their names at RVA 0x1100 and 0x1120.
std::string image() {
  std::string b(0x400, '\0');
  b.replace(0, 2, "MZ");
  put32(&b, 0x3c, 0x40);
  b.replace(0x40, 4, std::string("PE\0\0", 4));
  put16(&b, 0x44, 0x8664);            // x86-64
  put16(&b, 0x46, 1);                 // one section
  put16(&b, 0x54, 240);               // the optional header's size
  put16(&b, 0x58, 0x20b);             // PE32+
  put32(&b, 0x58 + 112 + 8, 0x1000);  // data directory 1: the imports
  put32(&b, 0x58 + 112 + 12, 60);
  const std::size_t section = 0x58 + 240;
  b.replace(section, 6, ".idata");
  put32(&b, section + 8, 0x200);
  put32(&b, section + 12, 0x1000);
  put32(&b, section + 16, 0x200);
  put32(&b, section + 20, 0x200);
  put32(&b, 0x200 + 12, 0x1100);
  put32(&b, 0x200 + 20 + 12, 0x1120);
  b.replace(0x300, 12, "KERNEL32.dll");
  b.replace(0x320, 20, "libvarnholt_host.dll");
  return b;
}

std::vector<std::string> imports(const std::string& bytes) {
  std::vector<std::string> names;
  std::string error;
  EXPECT_TRUE(fmu::dll_imports(bytes, &names, &error)) << error;
  return names;
}

TEST(DllImports, TheHostsImportIsRenamedInPlaceAndNothingElseChanges) {
  const std::string original = image();
  EXPECT_EQ(imports(original), (std::vector<std::string>{"KERNEL32.dll", "libvarnholt_host.dll"}));
  struct Case {
    const char* to;
  };
  for (const Case c : {Case{"libvarnholt_0001.dll"}, Case{"h.dll"}}) {
    std::string bytes = original;
    std::string error;
    // Windows compares file names in either case.
    ASSERT_TRUE(fmu::rename_dll_import(&bytes, "LIBVARNHOLT_HOST.DLL", c.to, &error)) << error;
    EXPECT_EQ(imports(bytes), (std::vector<std::string>{"KERNEL32.dll", c.to}));
    ASSERT_EQ(bytes.size(), original.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
      if (i < 0x320 || i >= 0x320 + 20) {
        ASSERT_EQ(bytes[i], original[i]) << c.to << ": byte " << i;
      }
    EXPECT_EQ(bytes.substr(0x320, 20),
              std::string(c.to) + std::string(20 - std::string(c.to).size(), '\0'));
  }
}

TEST(DllImports, WhatIsNotSuchAnImageOrNameIsRefusedAndTheBytesStayAsTheyWere) {
  struct Case {
    const char* what;
    std::string bytes, from, to, why;
  };
  std::string outside = image();
  put32(&outside, 0x58 + 112 + 8, 0x9000);  // an import directory no section maps
  std::string far_header = image();
  put32(&far_header, 0x3c, 0x7fffffff);  // a PE header past the end
  std::string no_imports = image();
  put32(&no_imports, 0x58 + 112 + 8, 0);
  const std::vector<Case> cases = {
      {"a DLL it does not import", image(), "libvarnholt_other.dll", "x.dll", "it does not import"},
      {"a longer name", image(), "libvarnholt_host.dll", "libvarnholt_host_copy.dll",
       "is longer than"},
      {"not a PE image", std::string(0x400, 'x'), "libvarnholt_host.dll", "x.dll",
       "not a PE image"},
      {"a PE header past the end", far_header, "libvarnholt_host.dll", "x.dll", "not a PE image"},
      {"an image cut in its section table", image().substr(0, 0x100), "libvarnholt_host.dll",
       "x.dll", "outside"},
      {"an image cut in its descriptors", image().substr(0, 0x208), "libvarnholt_host.dll", "x.dll",
       "cut short"},
      {"an image cut in its PE header", image().substr(0, 0x50), "libvarnholt_host.dll", "x.dll",
       "cut short"},
      {"an import directory outside the sections", outside, "libvarnholt_host.dll", "x.dll",
       "outside"},
      {"an image with no imports", no_imports, "libvarnholt_host.dll", "x.dll", "imports no DLL"},
  };
  for (const Case& c : cases) {
    std::string bytes = c.bytes, error;
    EXPECT_FALSE(fmu::rename_dll_import(&bytes, c.from, c.to, &error)) << c.what;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(bytes, c.bytes) << c.what;
  }
}

}  // namespace
