// The resolved-function tables: the MATLAB library files a chart's script was
// compiled against, one row per resolved call, and the one builder that turns
// a chart's rows into the struct array the host asks for.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/runtime/mx.h"

// One library file a call resolved to. A file carries the same time stamps in
// every row and every chart that names it, so rows refer to it instead of
// repeating it.
struct ResolvedFile {
  const char* resolved;   // "[ILXE]$matlabroot$/toolbox/..." (or "[IXE]...")
  uint32_t file_time_lo;  // seconds since 1970-01-01 00:00 UTC
  uint32_t file_time_hi;
  uint32_t m_file_time_lo;  // non-zero only for a ".p" file
  uint32_t m_file_time_hi;
};

// One row: the call `name` made in `caller` (null: the block's own script),
// inside its subfunction `caller_subfunction` when not null, resolved to `file`.
// The row's context text is the caller's resolved text, then "!" and the
// subfunction.
struct ResolvedFunctionRecord {
  const ResolvedFile* caller;
  const char* caller_subfunction;
  const char* name;
  const char* dominant_type;  // "" when the call has no dominant argument class
  const ResolvedFile* file;
};

struct ResolvedFunctionTable {
  const ResolvedFunctionRecord* rows;
  int count;
};

// Largest context text the builder composes (the longest caller path with its
// subfunction fits with room to spare).
constexpr std::size_t kResolvedContextSize = 512;

// Writes the row's context text into `buffer` (terminated, cut to `size`).
void resolved_function_context(const ResolvedFunctionRecord& row, char* buffer, std::size_t size);

// A new N×1 struct array "nameCaptureInfo", one element per row in order, with
// the fields context, name, dominantType, resolved, fileTimeLo, fileTimeHi,
// mFileTimeLo, mFileTimeHi. The caller owns it.
mxArray* build_resolved_functions(const ResolvedFunctionTable& table);
