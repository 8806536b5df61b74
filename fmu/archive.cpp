// Writing the FMU archive with libzip.
#include "fmu/archive.h"

#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "fmu/guid.h"
#include "fmu/model_description.h"
#include "host/host_session.h"
#include "sim/error.h"
#include "sim/model_identity.h"

namespace fmu {

namespace {

constexpr const char* kBinariesEntry = "binaries/linux64/";
constexpr const char* kModelLibraryFile = "Varnholt_sfun.mexa64";
// Varnholt.so first; then what it loads.
constexpr const char* kBinaryFiles[] = {"Varnholt.so", "libvarnholt_host.so", kModelLibraryFile};
constexpr zip_uint32_t kExecutableMode = 0100755;

[[noreturn]] void io_failure(const std::string& what) { throw sim::Error(sim::Error::kIo, what); }

std::string zip_problem(zip_t* archive) { return zip_strerror(archive); }

// The GUID of the model library that will be shipped.
std::string guid_of_staged_library(const std::string& dir) {
  host::ModelLibrary library;
  std::string problem;
  const std::string path = dir + "/" + kModelLibraryFile;
  if (!library.open(path, &problem)) io_failure("cannot load the model library " + path + ": " + problem);
  return fmu_guid(sim::query_model_identity(library.entry()));
}

struct Discard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};

}  // namespace

std::string staged_binaries_dir() { return VARNHOLT_FMU_BINARIES_DIR; }

ExportedFmu export_fmu(const std::string& path, const std::string& dir) {
  for (const char* file : kBinaryFiles)
    if (access((dir + "/" + file).c_str(), R_OK) != 0)
      io_failure("cannot read " + dir + "/" + file + ": " + std::strerror(errno) +
                 " (build the FMU's binaries first)");
  ExportedFmu result;
  result.guid = guid_of_staged_library(dir);
  const std::string description = model_description_xml(result.guid);

  const std::string temp = path + ".tmp-" + std::to_string(getpid());
  int error = 0;
  std::unique_ptr<zip_t, Discard> archive(zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error));
  if (!archive) {
    zip_error_t e;
    zip_error_init_with_code(&e, error);
    const std::string why = zip_error_strerror(&e);
    zip_error_fini(&e);
    io_failure("cannot create " + temp + ": " + why);
  }
  auto add = [&](const std::string& name, zip_source_t* source, bool executable) {
    if (!source) io_failure("cannot add " + name + " to " + temp + ": " + zip_problem(archive.get()));
    const zip_int64_t index = zip_file_add(archive.get(), name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(source);
      io_failure("cannot add " + name + " to " + temp + ": " + zip_problem(archive.get()));
    }
    zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
    if (executable)
      zip_file_set_external_attributes(archive.get(), static_cast<zip_uint64_t>(index), 0,
                                       ZIP_OPSYS_UNIX, kExecutableMode << 16);
    result.entries.push_back(name);
  };
  add("modelDescription.xml",
      zip_source_buffer(archive.get(), description.data(), description.size(), 0), false);
  for (const char* file : kBinaryFiles)
    add(std::string(kBinariesEntry) + file,
        zip_source_file(archive.get(), (dir + "/" + file).c_str(), 0, 0), true);

  // zip_close writes the archive (reading the sources now) and frees it.
  if (zip_close(archive.get()) != 0) {
    const std::string why = zip_problem(archive.get());
    std::remove(temp.c_str());
    io_failure("cannot write " + temp + ": " + why);
  }
  archive.release();
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    std::remove(temp.c_str());
    io_failure("cannot rename " + temp + " to " + path + ": " + why);
  }
  return result;
}

}  // namespace fmu
