// The check of a written archive before it replaces anything: that it holds
// exactly the entries that were packed, byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fmu {

// One file of an archive: its name, its bytes, and whether it is a program.
struct ArchiveEntry {
  std::string name;
  const void* data;
  std::uint64_t size;
  bool executable;
};

// What is wrong with the archive at `path` as a copy of `entries`, or "":
// libzip's consistency check of the whole archive, then each entry by name,
// in order, with its size, read whole (which checks its CRC) and compared
// with the bytes packed.
std::string archive_damage(const std::string& path, const std::vector<ArchiveEntry>& entries);

}  // namespace fmu
