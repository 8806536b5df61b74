// MAT files in a build without libmatio: every reader and writer refuses
// with kNoMatFiles (an input error: what was asked of this build, not a
// failing disk).
#include "sim/engine/error.h"
#include "sim/files/mat_file.h"

namespace sim {

const bool kMatFilesBuilt = false;

namespace {
[[noreturn]] void refuse() { throw Error(Error::kInput, kNoMatFiles); }
[[noreturn]] const std::string& refuse_path(const std::string&) { refuse(); }
}  // namespace

MatLibraryPreload::MatLibraryPreload() = default;
MatLibraryPreload::~MatLibraryPreload() = default;

void MatVarDeleter::operator()(matvar_t*) const {}

MatVarPtr to_matvar(const char*, const mxArray*) { refuse(); }
MxPtr from_matvar(const matvar_t*, const std::string&) { refuse(); }
MatVarPtr mat_double_matrix(const char*, size_t, size_t, const double*) { refuse(); }
MatVarPtr mat_double_scalar(const char*, double) { refuse(); }
MatVarPtr mat_text(const char*, const std::string&) { refuse(); }
const double* mat_doubles(const matvar_t*, size_t, size_t, const std::string&) { refuse(); }
std::string mat_text_of(const matvar_t*, const std::string&) { refuse(); }

// The writer refuses before its temporary exists: nothing is left behind.
MatWriter::MatWriter(const std::string& path) : file_(refuse_path(path)) {}
MatWriter::~MatWriter() = default;
void MatWriter::write(MatVarPtr) { refuse(); }
void MatWriter::finish() { refuse(); }
void MatWriter::commit() { refuse(); }
void MatWriter::read_back() { refuse(); }

MatReader::MatReader(const std::string&) { refuse(); }
MatReader::~MatReader() = default;
MatVarPtr MatReader::read(const char*) { refuse(); }

}  // namespace sim
