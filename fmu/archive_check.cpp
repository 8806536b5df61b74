// Reading a written archive back, entry by entry.
#include "fmu/archive_check.h"

#include <algorithm>
#include <memory>

#include "fmu/zip_library.h"

namespace fmu {

namespace {

// Reopens a written archive read-only and compares it with the entries that were packed, returning
// the first difference as text. The checks go from cheap to costly: the archive's structure, the
// entry count, then each entry's name, size and bytes. Discard closes the archive on every return
// path without writing to it.
struct Discard {
  void operator()(zip_t* archive) const { libzip().discard(archive); }
};

// The text belongs to the error object, so it is copied into a string before error_fini releases
// it.
std::string error_text(int zip_error_code) {
  zip_error_t e;
  libzip().error_init_with_code(&e, zip_error_code);
  const std::string why = libzip().error_strerror(&e);
  libzip().error_fini(&e);
  return why;
}

}  // namespace

std::string archive_damage(const std::string& path, const std::vector<ArchiveEntry>& entries) {
  if (std::string unloadable; !zip_functions(&unloadable)) return unloadable;
  int code = 0;
  std::unique_ptr<zip_t, Discard> archive(
      libzip().open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
  if (!archive) return "the archive written does not read back: " + error_text(code);
  if (libzip().get_num_entries(archive.get(), 0) != static_cast<zip_int64_t>(entries.size()))
    return "the archive written holds " +
           std::to_string(libzip().get_num_entries(archive.get(), 0)) + " entries, not " +
           std::to_string(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ArchiveEntry& entry = entries[i];
    const std::string which = "the archive written has " + entry.name;
    zip_stat_t stat;
    // Entry i must be the i-th one packed: the same files in another order count as damage.
    if (libzip().stat_index(archive.get(), i, 0, &stat) != 0 || (stat.valid & ZIP_STAT_NAME) == 0 ||
        entry.name != stat.name)
      return "the archive written lacks " + entry.name;
    if ((stat.valid & ZIP_STAT_SIZE) == 0 || stat.size != entry.size)
      return which + " of " + std::to_string(stat.size) + " bytes, not " +
             std::to_string(entry.size);
    zip_file_t* file = libzip().fopen_index(archive.get(), i, 0);
    if (!file) return which + " unreadable: " + libzip().strerror(archive.get());
    const char* expected = static_cast<const char*>(entry.data);
    std::string problem;
    char chunk[1 << 16];
    for (zip_uint64_t at = 0;;) {
      // Read to the end of the entry: there libzip compares the CRC.
      const zip_int64_t n = libzip().fread(file, chunk, sizeof chunk);
      if (n < 0) {
        problem = which + " damaged: " + libzip().file_strerror(file);
        break;
      }
      if (n == 0) break;
      const auto got = static_cast<zip_uint64_t>(n);
      // `at` never exceeds entry.size, so the subtraction cannot wrap, and testing the length
      // first keeps the comparison inside the packed bytes. For 70000 bytes, after a first read of
      // 65536 at most 4464 more are accepted.
      if (got > entry.size - at || !std::equal(chunk, chunk + got, expected + at)) {
        problem = which + " with other bytes than were packed";
        break;
      }
      at += got;
    }
    // fclose stands first in the condition so that it runs even after a problem, whose more exact
    // message is then kept.
    if (libzip().fclose(file) != 0 && problem.empty()) problem = which + " damaged";
    if (!problem.empty()) return problem;
  }
  return "";
}

}  // namespace fmu
