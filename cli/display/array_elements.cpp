// Element access by class for the display and the JSON of a MATLAB array.
#include "cli/display/array_elements.h"

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "cli/display/value_display.h"

namespace display {

namespace {

// T must be the C type that the array's class stores, since the data is only cast, and the index
// must be below the element count.
template <typename T>
T element_of(const mxArray* value, std::size_t index, bool imaginary_part) {
  const void* data = imaginary_part ? mxGetImagData(value) : mxGetData(value);
  // A part without storage reads as zero, so the imaginary part of a real array is 0 at each
  // index.
  if (data == nullptr) return T{};
  return static_cast<const T*>(data)[index];
}

std::string format_single(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";
  char text[32];
  // Nine significant digits tell any two floats apart, so the text reads back as the same value:
  // 0.1f prints as 0.100000001.
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

// Widening to long long lets one function serve the signed classes and prints an int8 as a number,
// not as a character.
std::string format_signed(long long value) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld", value);
  return text;
}

std::string format_unsigned(unsigned long long value) {
  char text[32];
  std::snprintf(text, sizeof text, "%llu", value);
  return text;
}

}  // namespace

ValueKind kind_of(const mxArray* value) {
  switch (mxGetClassID(value)) {
    case mxDOUBLE_CLASS:
    case mxSINGLE_CLASS:
    case mxINT8_CLASS:
    case mxUINT8_CLASS:
    case mxINT16_CLASS:
    case mxUINT16_CLASS:
    case mxINT32_CLASS:
    case mxUINT32_CLASS:
    case mxINT64_CLASS:
    case mxUINT64_CLASS:
      return ValueKind::kNumeric;
    case mxLOGICAL_CLASS:
      return ValueKind::kLogical;
    case mxCHAR_CLASS:
      return ValueKind::kChar;
    case mxSTRUCT_CLASS:
      return ValueKind::kStruct;
    case mxCELL_CLASS:
      return ValueKind::kCell;
    // Classes with no layout of their own, function handles among them, are shown by size and
    // class name only.
    default:
      return ValueKind::kOther;
  }
}

// The result has at least two entries, so callers use dims[0] and dims[1] unchecked. A lone 5
// becomes 5 by 1, and no dimensions at all become 0 by 1.
std::vector<std::size_t> dims_of(const mxArray* value) {
  const mwSize n = mxGetNumberOfDimensions(value);
  const mwSize* dims = mxGetDimensions(value);
  std::vector<std::size_t> out;
  for (mwSize i = 0; i < n; ++i) out.push_back(dims[i]);
  while (out.size() < 2) out.push_back(out.empty() ? 0 : 1);
  return out;
}

bool is_matrix(const mxArray* value) {
  const std::vector<std::size_t> dims = dims_of(value);
  // 3x2x1 passes; 3x2x2 does not, and neither does 3x2x0.
  for (std::size_t i = 2; i < dims.size(); ++i)
    if (dims[i] != 1) return false;
  return true;
}

std::string element_text(const mxArray* value, std::size_t index, bool imaginary_part) {
  switch (mxGetClassID(value)) {
    case mxDOUBLE_CLASS:
      return format_double(element_of<double>(value, index, imaginary_part));
    case mxSINGLE_CLASS:
      return format_single(element_of<float>(value, index, imaginary_part));
    case mxINT8_CLASS:
      return format_signed(element_of<int8_t>(value, index, imaginary_part));
    case mxUINT8_CLASS:
      return format_unsigned(element_of<uint8_t>(value, index, imaginary_part));
    case mxINT16_CLASS:
      return format_signed(element_of<int16_t>(value, index, imaginary_part));
    case mxUINT16_CLASS:
      return format_unsigned(element_of<uint16_t>(value, index, imaginary_part));
    case mxINT32_CLASS:
      return format_signed(element_of<int32_t>(value, index, imaginary_part));
    case mxUINT32_CLASS:
      return format_unsigned(element_of<uint32_t>(value, index, imaginary_part));
    case mxINT64_CLASS:
      return format_signed(element_of<int64_t>(value, index, imaginary_part));
    case mxUINT64_CLASS:
      return format_unsigned(element_of<uint64_t>(value, index, imaginary_part));
    case mxLOGICAL_CLASS:
      // A logical has no imaginary part, so the flag is not passed on; any non-zero byte reads as
      // 1.
      return element_of<uint8_t>(value, index, false) != 0 ? "1" : "0";
    default:
      return "?";
  }
}

std::string number_text(const mxArray* value, std::size_t index) {
  const std::string real = element_text(value, index, false);
  if (!mxIsComplex(value)) return real;
  std::string imaginary = element_text(value, index, true);
  // A negative part brings its own sign, and anything else needs the plus: 2 and -3 give "2-3i", 1
  // and NaN give "1+NaNi".
  if (imaginary[0] != '-') imaginary = "+" + imaginary;
  return real + imaginary + "i";
}

// True when the element is neither NaN nor infinite. Integers and logicals can hold neither, so
// they give true without being read.
bool element_is_finite(const mxArray* value, std::size_t index, bool imaginary_part) {
  switch (mxGetClassID(value)) {
    case mxDOUBLE_CLASS:
      return std::isfinite(element_of<double>(value, index, imaginary_part));
    case mxSINGLE_CLASS:
      return std::isfinite(element_of<float>(value, index, imaginary_part));
    default:
      return true;
  }
}

std::string char_row(const mxArray* value, std::size_t row, std::size_t page) {
  const std::vector<std::size_t> dims = dims_of(value);
  const std::size_t rows = dims[0], columns = dims[1];
  const char* data = static_cast<const char*>(mxGetData(value));
  std::string text;
  if (data == nullptr) return text;
  // Storage runs down the columns, page after page, so one column further is rows elements on. In
  // a 2 by 3 array, row 1 of page 0 takes elements 1, 3 and 5.
  for (std::size_t j = 0; j < columns; ++j) text += data[page * rows * columns + j * rows + row];
  return text;
}

}  // namespace display
