// The host's representation of a MATLAB array, shared by the host files that
// build arrays without going through the public functions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/runtime/mx.h"

struct SimBlock;

struct mxArray_tag {
  mxClassID cls = mxDOUBLE_CLASS;
  // The class name as mxGetClassName hands it out: a text of the array's own,
  // which dies with it as the platform's does ("function_handle" is the longest).
  char class_name[16] = "";
  bool complex = false;
  std::vector<mwSize> dims{0, 0};  // at least two, trailing singletons beyond two dropped
  // Numeric, logical and char data, column-major; 64-bit words keep every
  // element type aligned. Characters are single bytes.
  std::vector<uint64_t> real, imag;
  // Struct: field names in creation order and one value per element and field
  // (element-major: element e, field f at e * fields + f). Cell: one per element.
  std::vector<std::string> field_names;
  std::vector<mxArray*> slots;
  SimBlock* block = nullptr;  // mxBLOCK_CLASS only

  // bookkeeping
  mxArray* parent = nullptr;  // the struct or cell holding this array
  bool persistent = false;
  bool temporary = false;
  bool counted = true;     // false for the host's own block arrays
  bool destroyed = false;  // in the quarantine of destroyed arrays (strict builds)
};

namespace host::internal {

mwSize element_count(const mxArray* a);
std::size_t class_element_size(mxClassID cls);  // 0 for struct, cell, block
bool is_data_class(mxClassID cls);              // numeric, logical or char
// A new array of class `cls` (numeric, logical or char) and the given shape,
// zero-filled; null when the class holds no data.
mxArray* new_data_array(mxClassID cls, mwSize ndim, const mwSize* dims, bool complex);
const char* class_name(mxClassID cls);

}  // namespace host::internal
