// The check an exported archive passes before it replaces anything: a whole
// copy of what was packed passes; each kind of damage is found and named.
#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <functional>

#include "fmu/archive_check.h"
#include "tests/support/programs.h"

namespace {

const std::string kDescription = "<fmiModelDescription fmiVersion=\"2.0\"/>\n";

// A binary that does not compress to nothing, with a marker to find it by.
std::string binary() {
  std::string b = "BINARY-START";
  for (unsigned i = 0; i < 50000; ++i) b.push_back(static_cast<char>((i * 2654435761u) >> 24));
  return b;
}

// The archive: the description deflated, the binary stored as it is (so that
// a changed byte in it is found by its CRC alone).
void write_archive(const std::string& path, const std::string& binary_bytes) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr);
  const struct {
    const char* name;
    const std::string& bytes;
    zip_int32_t method;
  } entries[] = {{"modelDescription.xml", kDescription, ZIP_CM_DEFLATE},
                 {"binaries/linux64/Varnholt.so", binary_bytes, ZIP_CM_STORE}};
  for (const auto& e : entries) {
    zip_source_t* source = zip_source_buffer(archive, e.bytes.data(), e.bytes.size(), 0);
    const zip_int64_t index = zip_file_add(archive, e.name, source, 0);
    ASSERT_GE(index, 0);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), e.method, 0);
  }
  ASSERT_EQ(zip_close(archive), 0);
}

void rewrite(const std::string& path, const std::function<void(std::string*)>& change) {
  std::string bytes = testsupport::read_file(path);
  change(&bytes);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(ArchiveCheck, PassesAWholeCopyAndNamesEachDamage) {
  const std::string packed = binary();
  std::string other = packed;
  other[1000] ^= 1;
  // The stored binary with its byte 5000 changed, as flip_stored_byte does.
  std::string flipped = packed;
  flipped[5000] ^= 1;
  const auto flip_stored_byte = [](std::string* b) { (*b)[b->find("BINARY-START") + 5000] ^= 1; };
  const std::string shorter = packed.substr(0, packed.size() - 1);
  using Entries = std::vector<fmu::ArchiveEntry>;
  const fmu::ArchiveEntry description{"modelDescription.xml", kDescription.data(),
                                      kDescription.size(), false};
  auto so = [](const std::string& bytes) {
    return fmu::ArchiveEntry{"binaries/linux64/Varnholt.so", bytes.data(), bytes.size(), true};
  };
  const Entries expected{description, so(packed)};
  const struct {
    const char* name;
    std::function<void(std::string*)> damage;  // of the archive's bytes, or none
    Entries entries;                           // what was packed
    std::string said;                          // "": passes
  } cases[] = {
      {"whole", nullptr, expected, ""},
      {"its end cut off", [](std::string* b) { b->resize(b->size() - 10); }, expected,
       "does not read back"},
      {"its first byte changed", [](std::string* b) { (*b)[0] ^= 0x20; }, expected,
       "does not read back"},
      {"a byte of the stored binary changed", flip_stored_byte, expected,
       "has binaries/linux64/Varnholt.so with other bytes than were packed"},
      // Bytes that agree with what was packed but not with the archive's
      // CRC: only reading to the entry's end finds it.
      {"a stored binary its CRC does not fit", flip_stored_byte, Entries{description, so(flipped)},
       "has binaries/linux64/Varnholt.so damaged: CRC error"},
      {"an entry fewer than packed", nullptr, Entries{description, so(packed), description},
       "holds 2 entries, not 3"},
      {"the entries in another order", nullptr, Entries{so(packed), description},
       "lacks binaries/linux64/Varnholt.so"},
      {"other bytes of the same size", nullptr, Entries{description, so(other)},
       "has binaries/linux64/Varnholt.so with other bytes than were packed"},
      {"another size", nullptr, Entries{description, so(shorter)},
       "has binaries/linux64/Varnholt.so of " + std::to_string(packed.size()) + " bytes, not " +
           std::to_string(shorter.size())},
  };
  for (const auto& c : cases) {
    testsupport::ScratchDir dir;
    const std::string path = dir / "Arm.fmu";
    write_archive(path, packed);
    if (c.damage) rewrite(path, c.damage);
    const std::string damage = fmu::archive_damage(path, c.entries);
    if (c.said.empty()) EXPECT_EQ(damage, "") << c.name;
    else EXPECT_NE(damage.find(c.said), std::string::npos) << c.name << ": " << damage;
  }
}

}  // namespace
