// Builds the struct array of a chart's resolved-function table, element by
// element and within an element field by field, so that filling element 0
// first fixes the field order.
#include <cstdio>
#include <cstring>

#include "host/runtime/sfrt.h"
#include "model/chart/metadata/resolved_functions.h"

namespace {

// The name every array made here carries in the runtime's messages.
constexpr const char* kNameCaptureInfo = "nameCaptureInfo";

// A 1×L char row of the text (1×0 for an empty text).
mxArray* text_value(const char* text) {
  int length = static_cast<int>(std::strlen(text));
  return sfrt_mex_create(kNameCaptureInfo, text, kSfrtCString, 0, 0, 0, 2, 1, length);
}

mxArray* stamp_value(const uint32_t* stamp) {
  return sfrt_mex_create(kNameCaptureInfo, stamp, kSfrtUint32, 0, 0, 0, 0);
}

void add_text(mxArray* array, const char* field, const char* text, int index) {
  sfrt_mex_add_field(array, text_value(text), field, kNameCaptureInfo, index);
}

void add_stamp(mxArray* array, const char* field, const uint32_t* stamp, int index) {
  sfrt_mex_add_field(array, stamp_value(stamp), field, kNameCaptureInfo, index);
}

}  // namespace

void resolved_function_context(const ResolvedFunctionRecord& row, char* buffer, std::size_t size) {
  if (row.caller == nullptr) {
    std::snprintf(buffer, size, "%s", "");
  } else if (row.caller_subfunction == nullptr) {
    std::snprintf(buffer, size, "%s", row.caller->resolved);
  } else {
    std::snprintf(buffer, size, "%s!%s", row.caller->resolved, row.caller_subfunction);
  }
}

mxArray* build_resolved_functions(const ResolvedFunctionTable& table) {
  mxArray* working = nullptr;
  // N rows by one column: our runtime's struct array is made rows by columns,
  // and the host is handed an N×1 array, one element per row.
  sfrt_mex_assign(&working, sfrt_mex_create_struct_array(kNameCaptureInfo, table.count, 1), 0);
  char context[kResolvedContextSize];
  for (int i = 0; i < table.count; ++i) {
    const ResolvedFunctionRecord& row = table.rows[i];
    const ResolvedFile& file = *row.file;
    resolved_function_context(row, context, sizeof context);
    add_text(working, "context", context, i);
    add_text(working, "name", row.name, i);
    add_text(working, "dominantType", row.dominant_type, i);
    add_text(working, "resolved", file.resolved, i);
    add_stamp(working, "fileTimeLo", &file.file_time_lo, i);
    add_stamp(working, "fileTimeHi", &file.file_time_hi, i);
    add_stamp(working, "mFileTimeLo", &file.m_file_time_lo, i);
    add_stamp(working, "mFileTimeHi", &file.m_file_time_hi, i);
  }
  mxArray* result = nullptr;
  sfrt_mex_assign(&result, working, 0);
  sfrt_mex_name_capture_post_process(result);
  return result;
}
