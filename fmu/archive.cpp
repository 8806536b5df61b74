// Writing the FMU archive with libzip. The archive is packed in memory and
// written through an AtomicFile; before the rename the temporary is opened
// again as an archive and every entry read back and compared with what was
// packed, so that a full disk (or anything else that damaged the bytes on
// their way) never replaces an earlier FMU.
#include "fmu/archive.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iterator>
#include <memory>
#include <vector>

#include "fmu/archive_check.h"
#include "fmu/fmu_platforms.h"
#include "fmu/guid.h"
#include "fmu/model_description.h"
#include "fmu/zip_library.h"
#include "host/runtime/host_session.h"
#include "host/standin/library_location.h"
#include "platform/file_system.h"
#include "sim/engine/error.h"
#include "sim/engine/model_identity.h"
#include "sim/files/atomic_file.h"

namespace fmu {

namespace {

// This platform's staging folders, under the host library's.
const char* staging_of(FmiVersion version) {
  return version == FmiVersion::k3 ? VARNHOLT_FMU3_STAGING_UNDER_HOST
                                   : VARNHOLT_FMU_STAGING_UNDER_HOST;
}
const FmuPlatform& own_platform() { return fmu_platforms().front(); }
std::string loader_file(FmiVersion version) {
  return platform_files(own_platform(), version).front();
}
constexpr zip_uint32_t kExecutableMode = 0100755;

[[noreturn]] void io_failure(const std::string& what) { throw sim::Error(sim::Error::kIo, what); }

// The GUID of the model library that will be shipped.
std::string guid_of_staged_library(const std::string& dir) {
  host::ModelLibrary library;
  std::string problem;
  const std::string path = dir + "/" + own_platform().model_file;
  if (!library.open(path, &problem))
    io_failure("cannot load the model library " + path + ": " + problem);
  return fmu_guid(sim::query_model_identity(library.entry()));
}

struct Discard {
  void operator()(zip_t* archive) const { libzip().discard(archive); }
};
struct FreeSource {
  void operator()(zip_source_t* source) const { libzip().source_free(source); }
};

// The archive of `entries`, packed into a memory buffer; gives the buffer,
// open for reading from its start. Throws "cannot write PATH: REASON".
std::unique_ptr<zip_source_t, FreeSource> pack(const std::vector<ArchiveEntry>& entries,
                                               const std::string& path) {
  auto fail = [&](const std::string& why) { io_failure("cannot write " + path + ": " + why); };
  if (std::string unloadable; !zip_functions(&unloadable)) fail(unloadable);
  zip_error_t error;
  libzip().error_init(&error);
  auto fail_with = [&](zip_error_t* error) {
    const std::string why = libzip().error_strerror(error);
    libzip().error_fini(error);
    fail(why);
  };
  std::unique_ptr<zip_source_t, FreeSource> buffer(
      libzip().source_buffer_create(nullptr, 0, 0, &error));
  if (!buffer) fail_with(&error);
  libzip().source_keep(buffer.get());  // it outlives the archive written into it
  std::unique_ptr<zip_t, Discard> archive(
      libzip().open_from_source(buffer.get(), ZIP_TRUNCATE, &error));
  if (!archive) {
    libzip().source_free(buffer.get());  // the reference the archive would have taken
    fail_with(&error);
  }
  libzip().error_fini(&error);
  for (const ArchiveEntry& entry : entries) {
    zip_source_t* source = libzip().source_buffer(archive.get(), entry.data, entry.size, 0);
    const zip_int64_t index =
        source ? libzip().file_add(archive.get(), entry.name.c_str(), source, ZIP_FL_ENC_UTF_8)
               : -1;
    if (index < 0) {
      if (source) libzip().source_free(source);
      fail("cannot add " + entry.name + ": " + libzip().strerror(archive.get()));
    }
    const auto at = static_cast<zip_uint64_t>(index);
    if (libzip().set_file_compression(archive.get(), at, ZIP_CM_DEFLATE, 0) != 0 ||
        (entry.executable && libzip().file_set_external_attributes(
                                 archive.get(), at, 0, ZIP_OPSYS_UNIX, kExecutableMode << 16) != 0))
      fail("cannot add " + entry.name + ": " + libzip().strerror(archive.get()));
  }
  // zip_close compresses the entries into the buffer and frees the archive.
  if (libzip().close(archive.get()) != 0) fail(libzip().strerror(archive.get()));
  archive.release();
  if (libzip().source_open(buffer.get()) != 0)
    fail(libzip().error_strerror(libzip().source_error(buffer.get())));
  return buffer;
}

// Copies the packed archive into the temporary file.
void write_out(zip_source_t* buffer, sim::AtomicFile* file) {
  char chunk[1 << 16];
  for (;;) {
    const zip_int64_t n = libzip().source_read(buffer, chunk, sizeof chunk);
    if (n < 0) file->fail(libzip().error_strerror(libzip().source_error(buffer)));
    if (n == 0) break;
    file->write(chunk, static_cast<std::size_t>(n));
  }
  libzip().source_close(buffer);
}

}  // namespace

std::string fmu_binaries_dir(FmiVersion version) {
  // The FMU's host has the file name of the program's: the four lie in a
  // folder of their own under the host library's, built and installed alike.
  const std::string dir = host::host_library_directory() + "/" + staging_of(version);
  std::error_code ec;
  if (std::filesystem::is_regular_file(dir + "/" + loader_file(version), ec)) return dir;
  io_failure("cannot find the FMU's binaries: no " + loader_file(version) + " in " + dir +
             " (where the build stages them and cmake --install puts them, under the host "
             "library's folder)");
}

std::vector<PlatformBinaries> fmu_platform_binaries(FmiVersion version,
                                                    const std::vector<std::string>& asked) {
  const std::string own = fmu_binaries_dir(version);
  // The other platforms' folders lie beside this one's, under their FMI names.
  const std::string beside = std::filesystem::path(own).parent_path().string();
  auto staged = [&](const FmuPlatform& p) {
    const std::string dir =
        &p == &own_platform() ? own : beside + "/" + platform_folder(p, version);
    std::error_code ec;
    return std::filesystem::is_regular_file(dir + "/" + platform_files(p, version).front(), ec)
               ? dir
               : "";
  };
  const char* fmi = version == FmiVersion::k3 ? "FMI 3.0" : "FMI 2.0";
  std::vector<PlatformBinaries> out;
  if (asked.empty()) {
    for (const FmuPlatform& p : fmu_platforms())
      if (!platform_folder(p, version).empty())
        if (const std::string dir = staged(p); !dir.empty()) out.push_back({p.name, dir});
    return out;
  }
  for (const std::string& name : asked) {
    const FmuPlatform* platform = nullptr;
    for (const FmuPlatform& p : fmu_platforms())
      if (name == p.name) platform = &p;
    if (!platform) {
      std::string known;
      for (const FmuPlatform& p : fmu_platforms())
        known += std::string(known.empty() ? "" : ", ") + p.name;
      throw sim::Error(sim::Error::kInput,
                       "no platform '" + name + "' (the platforms are " + known + ")");
    }
    if (platform_folder(*platform, version).empty())
      throw sim::Error(sim::Error::kInput,
                       std::string(fmi) + " has no binaries folder for " + name);
    for (const PlatformBinaries& b : out)
      if (b.platform == name)
        throw sim::Error(sim::Error::kInput, "the platform " + name + " is named twice");
    const std::string dir = staged(*platform);
    if (dir.empty())
      io_failure("no " + name + " binaries: no " + platform_files(*platform, version).front() +
                 " in " + beside + "/" + platform_folder(*platform, version) +
                 " (the cross-build for " + name +
                 " puts them there, configured with "
                 "-DVARNHOLT_FMU_PACKING_BUILD=THIS_BUILD, as scripts/test-windows.sh and "
                 "scripts/test-aarch64.sh do)");
    out.push_back({name, dir});
  }
  return out;
}

ExportedFmu export_fmu(const std::string& path, const std::string& dir, FmiVersion version) {
  return export_fmu(path, std::vector<PlatformBinaries>{{own_platform().name, dir}}, version);
}

ExportedFmu export_fmu(const std::string& path, const std::vector<PlatformBinaries>& platforms,
                       FmiVersion version) {
  std::string problem;
  if (!sim::can_replace(path, &problem)) io_failure("cannot write " + path + ": " + problem);
  if (platforms.empty()) io_failure("cannot write " + path + ": no platform's binaries to pack");
  // Mapped once: the bytes packed are the bytes compared after the write.
  struct Packed {
    std::string entry;
    platform::MappedFile file;
  };
  std::vector<std::unique_ptr<Packed>> binaries;
  std::string own_dir;
  ExportedFmu result;
  for (const PlatformBinaries& b : platforms) {
    const FmuPlatform* platform = nullptr;
    for (const FmuPlatform& p : fmu_platforms())
      if (b.platform == p.name) platform = &p;
    if (!platform || platform_folder(*platform, version).empty())
      io_failure("cannot pack " + b.platform + " binaries into this FMU");
    if (platform == &own_platform()) own_dir = b.dir;
    for (const std::string& name : platform_files(*platform, version)) {
      auto packed = std::make_unique<Packed>();
      const std::string file = b.dir + "/" + name;
      if (!packed->file.open(file))
        io_failure("cannot read " + file + ": " + platform::error_text(errno) +
                   " (build the FMU's binaries first)");
      packed->entry = "binaries/" + platform_folder(*platform, version) + "/" + name;
      binaries.push_back(std::move(packed));
    }
    result.platforms.push_back(b.platform);
  }
  // The description is the model library's of this platform, which the
  // program can load: staged here even when only other platforms are packed.
  result.guid = guid_of_staged_library(own_dir.empty() ? fmu_binaries_dir(version) : own_dir);
  const std::string description = version == FmiVersion::k3 ? model_description3_xml(result.guid)
                                                            : model_description_xml(result.guid);
  std::vector<ArchiveEntry> entries{
      {"modelDescription.xml", description.data(), description.size(), false}};
  for (const auto& b : binaries)
    entries.push_back({b->entry, b->file.data(), b->file.size(), true});

  // A killed export's temporary is removed by the next.
  sim::remove_stale_temporaries_of(path);
  const std::unique_ptr<zip_source_t, FreeSource> packed = pack(entries, path);
  sim::AtomicFile file(path);
  write_out(packed.get(), &file);
  file.finish();
  const std::string damage = archive_damage(file.temp_path(), entries);
  if (!damage.empty()) file.fail(damage);
  file.rename_into_place();
  for (const ArchiveEntry& entry : entries) result.entries.push_back(entry.name);
  return result;
}

}  // namespace fmu
