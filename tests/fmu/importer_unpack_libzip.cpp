// Unpacking the FMU with libzip, as a tool does before it loads the binary.
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "tests/fmu/importer.h"

namespace fmutest {

namespace fs = std::filesystem;

// Gives the importer a folder with the FMU's files in it: a folder is used in place, an archive is
// unpacked entry by entry into a new temporary directory. A failure to open or unpack is told in
// error_, and the first one ends the loop. remove_ marks a directory made here, so the destructor
// deletes that one and leaves a caller's folder alone.
UnpackedFmu::UnpackedFmu(const std::string& fmu) {
  std::error_code ec;
  if (fs::is_directory(fmu, ec)) {  // unpacked already
    dir_ = fmu;
    return;
  }
  std::string pattern = (fs::temp_directory_path() / "varnholt-fmu-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    error_ = "cannot make a directory to unpack " + fmu + " into";
    return;
  }
  dir_ = pattern;
  // Set before the archive is opened, so a failure below still has the directory removed by the
  // destructor.
  remove_ = true;
  int code = 0;
  zip_t* archive = zip_open(fmu.c_str(), ZIP_RDONLY, &code);
  if (!archive) {
    error_ = "cannot open " + fmu + " (libzip error " + std::to_string(code) + ")";
    return;
  }
  const zip_int64_t n = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < n && error_.empty(); ++i) {
    const std::string name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
    entries.push_back(name);
    // An absolute name would replace dir() in the join below. Any ".." is refused, even inside a
    // name such as "a..b".
    if (name.empty() || name[0] == '/' || name.find("..") != std::string::npos) {
      error_ = "an entry outside the archive's directory: " + name;
      break;
    }
    const fs::path target = fs::path(dir()) / name;
    if (name.back() == '/') {
      fs::create_directories(target);
      continue;
    }
    fs::create_directories(target.parent_path());
    zip_file_t* in = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    std::ofstream out(target, std::ios::binary);
    char buffer[65536];
    zip_int64_t got;
    while (in && (got = zip_fread(in, buffer, sizeof buffer)) > 0) out.write(buffer, got);
    if (!in || !out) error_ = "cannot unpack " + name;
    if (in) zip_fclose(in);
  }
  zip_discard(archive);
}

UnpackedFmu::~UnpackedFmu() {
  std::error_code ignored;
  if (remove_) fs::remove_all(dir_, ignored);
}

}  // namespace fmutest
