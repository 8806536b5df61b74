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
#include "fmu/guid.h"
#include "fmu/model_description.h"
#include "fmu/zip_library.h"
#include "host/runtime/host_session.h"
#include "host/standin/library_location.h"
#include "sim/files/atomic_file.h"
#include "sim/engine/error.h"
#include "sim/engine/model_identity.h"
#include "platform/file_system.h"

namespace fmu {

namespace {

constexpr const char* kModelLibraryFile = "Varnholt_sfun.mexa64";
constexpr const char* kFmuLibraryFile = "Varnholt.so";
// Varnholt.so (the loader) first; then what it loads, a copy per instance:
// the instance library, the FMU's host and the model library.
constexpr const char* kBinaryFiles[] = {kFmuLibraryFile, "varnholt_fmi2_instance.so", "libvarnholt_host.so",
                                        kModelLibraryFile};
// The 3.0 FMU's: its loader, the 3.0 instance library and the same two.
constexpr const char* kBinaryFiles3[] = {kFmuLibraryFile, "varnholt_fmi3_instance.so", "libvarnholt_host.so",
                                         kModelLibraryFile};

struct Layout {
  const char* entry;  // the binaries' folder in the archive
  const char* const* files;
  std::size_t count;
  const char* staging;  // under the host library's folder
};

Layout layout_of(FmiVersion version) {
  if (version == FmiVersion::k3)
    return {"binaries/x86_64-linux/", kBinaryFiles3, std::size(kBinaryFiles3), VARNHOLT_FMU3_STAGING_UNDER_HOST};
  return {"binaries/linux64/", kBinaryFiles, std::size(kBinaryFiles), VARNHOLT_FMU_STAGING_UNDER_HOST};
}
constexpr zip_uint32_t kExecutableMode = 0100755;

[[noreturn]] void io_failure(const std::string& what) { throw sim::Error(sim::Error::kIo, what); }

// The GUID of the model library that will be shipped.
std::string guid_of_staged_library(const std::string& dir) {
  host::ModelLibrary library;
  std::string problem;
  const std::string path = dir + "/" + kModelLibraryFile;
  if (!library.open(path, &problem)) io_failure("cannot load the model library " + path + ": " + problem);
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
std::unique_ptr<zip_source_t, FreeSource> pack(const std::vector<ArchiveEntry>& entries, const std::string& path) {
  auto fail = [&](const std::string& why) { io_failure("cannot write " + path + ": " + why); };
  if (std::string unloadable; !zip_functions(&unloadable)) fail(unloadable);
  zip_error_t error;
  libzip().error_init(&error);
  auto fail_with = [&](zip_error_t* error) {
    const std::string why = libzip().error_strerror(error);
    libzip().error_fini(error);
    fail(why);
  };
  std::unique_ptr<zip_source_t, FreeSource> buffer(libzip().source_buffer_create(nullptr, 0, 0, &error));
  if (!buffer) fail_with(&error);
  libzip().source_keep(buffer.get());  // it outlives the archive written into it
  std::unique_ptr<zip_t, Discard> archive(libzip().open_from_source(buffer.get(), ZIP_TRUNCATE, &error));
  if (!archive) {
    libzip().source_free(buffer.get());  // the reference the archive would have taken
    fail_with(&error);
  }
  libzip().error_fini(&error);
  for (const ArchiveEntry& entry : entries) {
    zip_source_t* source = libzip().source_buffer(archive.get(), entry.data, entry.size, 0);
    const zip_int64_t index =
        source ? libzip().file_add(archive.get(), entry.name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      if (source) libzip().source_free(source);
      fail("cannot add " + entry.name + ": " + libzip().strerror(archive.get()));
    }
    const auto at = static_cast<zip_uint64_t>(index);
    if (libzip().set_file_compression(archive.get(), at, ZIP_CM_DEFLATE, 0) != 0 ||
        (entry.executable && libzip().file_set_external_attributes(archive.get(), at, 0, ZIP_OPSYS_UNIX,
                                                              kExecutableMode << 16) != 0))
      fail("cannot add " + entry.name + ": " + libzip().strerror(archive.get()));
  }
  // zip_close compresses the entries into the buffer and frees the archive.
  if (libzip().close(archive.get()) != 0) fail(libzip().strerror(archive.get()));
  archive.release();
  if (libzip().source_open(buffer.get()) != 0) fail(libzip().error_strerror(libzip().source_error(buffer.get())));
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
  const std::string dir = host::host_library_directory() + "/" + layout_of(version).staging;
  std::error_code ec;
  if (std::filesystem::is_regular_file(dir + "/" + kFmuLibraryFile, ec)) return dir;
  io_failure(std::string("cannot find the FMU's binaries: no ") + kFmuLibraryFile + " in " + dir +
             " (where the build stages them and cmake --install puts them, under the host library's folder)");
}

ExportedFmu export_fmu(const std::string& path, const std::string& dir, FmiVersion version) {
  const Layout layout = layout_of(version);
  std::string problem;
  if (!sim::can_replace(path, &problem)) io_failure("cannot write " + path + ": " + problem);
  // Mapped once: the bytes packed are the bytes compared after the write.
  platform::MappedFile binaries[std::size(kBinaryFiles)];
  for (std::size_t i = 0; i < layout.count; ++i) {
    const std::string file = dir + "/" + layout.files[i];
    if (!binaries[i].open(file))
      io_failure("cannot read " + file + ": " + platform::error_text(errno) +
                 " (build the FMU's binaries first)");
  }
  ExportedFmu result;
  result.guid = guid_of_staged_library(dir);
  const std::string description =
      version == FmiVersion::k3 ? model_description3_xml(result.guid) : model_description_xml(result.guid);
  std::vector<ArchiveEntry> entries{{"modelDescription.xml", description.data(), description.size(), false}};
  for (std::size_t i = 0; i < layout.count; ++i)
    entries.push_back({std::string(layout.entry) + layout.files[i], binaries[i].data(), binaries[i].size(), true});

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
