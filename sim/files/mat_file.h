// MAT files (MATLAB level 5, uncompressed) through libmatio, and the generic
// conversion between the host's MATLAB arrays and matio variables.
//
// Level 5 is written uncompressed: libmatio 1.5.23's compressed writer damages
// files that hold short char fields inside structs.
//
// A build without libmatio (Windows: it is not packaged for mingw-w64) has
// the same interface over mat_file_unavailable.cpp, which refuses every MAT
// file with kNoMatFiles, naming what the build lacks
// (VARNHOLT_NO_MAT_FILES_BECAUSE, from sim/CMakeLists.txt); the tools refuse
// the options that need one before anything runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/runtime/mx.h"
#include "sim/engine/block.h"
#include "sim/files/atomic_file.h"

// libmatio's types, as <matio.h> declares them (only mat_file.cpp needs more).
typedef struct _mat_t mat_t;
struct matvar_t;

namespace sim {

// Whether this build reads and writes MAT files, and what it says where it
// cannot.
extern const bool kMatFilesBuilt;
#ifdef VARNHOLT_NO_MAT_FILES_BECAUSE
inline constexpr const char* kNoMatFiles =
    "MAT files are not in this build (" VARNHOLT_NO_MAT_FILES_BECAUSE ")";
#else
inline constexpr const char* kNoMatFiles = "MAT files are in this build";
#endif

// libmatio is loaded at run time, on the first MAT file; one that cannot be
// loaded fails that file's reader or writer ("cannot write PATH: the MAT-file
// library libmatio.so.11 cannot be loaded: REASON"). A command that will read
// or write a MAT file starts loading it at once, on a worker thread, so that
// the load overlaps the command's other work; the destructor waits for it.
// Nothing happens in a build without MAT files.
class MatLibraryPreload {
 public:
  MatLibraryPreload();
  ~MatLibraryPreload();
  MatLibraryPreload(const MatLibraryPreload&) = delete;
  MatLibraryPreload& operator=(const MatLibraryPreload&) = delete;

 private:
  std::thread worker_;
};

struct MatVarDeleter {
  void operator()(matvar_t* v) const;
};
using MatVarPtr = std::unique_ptr<matvar_t, MatVarDeleter>;

// A MATLAB array as a matio variable named `name`: double, single, the integer
// classes (real or complex), logical, char, struct and cell arrays, nested to
// any depth. Throws an input error for a class a MAT file cannot hold.
MatVarPtr to_matvar(const char* name, const mxArray* value);

// A matio variable read from a file as a MATLAB array. What the file says is
// outside input: every class, rank, size, element count and data length is
// checked before it is used, and anything else is refused with an input error
// naming `what` (the variable's place in the file).
MxPtr from_matvar(const matvar_t* var, const std::string& what);

// Variables built from plain data.
MatVarPtr mat_double_matrix(const char* name, size_t rows, size_t cols, const double* column_major);
MatVarPtr mat_double_scalar(const char* name, double value);
MatVarPtr mat_text(const char* name, const std::string& text);  // 1xN char

// Checked reads of a variable from a file (input errors name `what`).
// A real double array of exactly rows x cols.
const double* mat_doubles(const matvar_t* var, size_t rows, size_t cols, const std::string& what);
std::string mat_text_of(const matvar_t* var, const std::string& what);  // a 1xN (or 0x0) char

// Writes a level-5 MAT file that appears only when complete (AtomicFile).
// libmatio does not report every failed write, so the finished file is read
// back before it may replace anything: its structure checked whole, then each
// variable read in full and compared with what was written (name, class,
// size and a digest of every value it holds).
class MatWriter {
 public:
  explicit MatWriter(const std::string& path);  // throws an I/O error
  ~MatWriter();
  MatWriter(const MatWriter&) = delete;
  MatWriter& operator=(const MatWriter&) = delete;
  void write(MatVarPtr var);  // throws an I/O error
  // Closes the file, reads it back and syncs it: complete, waiting only for
  // its rename (throws "cannot write PATH: REASON", the temporary removed).
  void finish();
  void commit();  // finish() and the rename into place
  AtomicFile& file() { return file_; }
  const std::string& path() const { return file_.path(); }

 private:
  struct Written {
    std::string name;
    uint64_t digest;  // class, sizes, field names and data
  };
  void read_back();

  AtomicFile file_;
  mat_t* mat_ = nullptr;
  std::vector<Written> written_;
};

// Reads variables from a MAT file (level 5 only).
class MatReader {
 public:
  explicit MatReader(const std::string& path);  // throws an input error when it is no MAT file
  ~MatReader();
  MatReader(const MatReader&) = delete;
  MatReader& operator=(const MatReader&) = delete;
  // The variable, or null when the file has none of that name or it cannot be read.
  MatVarPtr read(const char* name);

 private:
  std::string path_;
  mat_t* mat_ = nullptr;
};

}  // namespace sim
