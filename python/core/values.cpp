// Converting MATLAB arrays to Python values.
#include "python/core/values.h"

#include <pybind11/numpy.h>

#include <complex>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace pyvarnholt {

namespace {

// Copies MATLAB arrays into Python objects that do not refer to the source's memory. to_python
// picks the conversion by class: numbers, logicals and text go to a helper each, while structs and
// cells call to_python again for their contents, so nested values are converted by recursion.
// Array elements are copied in storage order without rearranging, because the NumPy arrays are
// created column-major (f_style) as MATLAB's are.
std::vector<py::ssize_t> shape_of(const mxArray* a) {
  const mwSize rank = mxGetNumberOfDimensions(a);
  const mwSize* dims = mxGetDimensions(a);
  return std::vector<py::ssize_t>(dims, dims + rank);
}

template <class T>
py::object numeric(const mxArray* a) {
  const std::vector<py::ssize_t> shape = shape_of(a);
  const size_t n = mxGetNumberOfElements(a);
  const T* real = static_cast<const T*>(mxGetData(a));
  if (mxIsComplex(a)) {
    // NumPy has no complex integers: every complex class becomes complex128.
    const T* imag = static_cast<const T*>(mxGetImagData(a));
    // The real and imaginary parts lie in two separate arrays, while std::complex wants them side
    // by side, so they are joined element by element and not copied as a block.
    py::array_t<std::complex<double>, py::array::f_style> out(shape);
    std::complex<double>* d = out.mutable_data();
    for (size_t i = 0; i < n; ++i)
      d[i] = std::complex<double>(static_cast<double>(real[i]), static_cast<double>(imag[i]));
    if (n == 1) return py::cast(d[0]);
    return out;
  }
  // A single element becomes a plain Python int or float, so its MATLAB class is no longer
  // visible: an int8 and an int64 both arrive as int.
  if (n == 1) return py::cast(real[0]);
  py::array_t<T, py::array::f_style> out(shape);
  // An empty array may have a null data pointer, which memcpy must not be given even for zero
  // bytes. The result still keeps its shape, such as (0, 3).
  if (n != 0) std::memcpy(out.mutable_data(), real, n * sizeof(T));
  return out;
}

py::object logical(const mxArray* a) {
  const size_t n = mxGetNumberOfElements(a);
  const auto* bytes = static_cast<const uint8_t*>(mxGetData(a));
  if (n == 1) return py::bool_(bytes[0] != 0);
  py::array_t<bool, py::array::f_style> out(shape_of(a));
  bool* d = out.mutable_data();
  // Comparing with zero turns a nonzero byte into a proper true, where copying the bytes could put
  // other values into a bool.
  for (size_t i = 0; i < n; ++i) d[i] = bytes[i] != 0;
  return out;
}

py::object text(const mxArray* a) {
  const char* chars = static_cast<const char*>(mxGetData(a));
  const size_t rows = mxGetM(a), columns = mxGetN(a);
  // One row is contiguous in memory and can be taken as it lies; a 0x0 array has no columns and
  // gives an empty str.
  if (rows <= 1) return py::str(std::string(chars, chars + columns));
  py::list lines;
  for (size_t r = 0; r < rows; ++r) {
    std::string line;
    // Elements are stored by column, so a row is gathered in strides: in a 2x3 matrix, row 1 is
    // made of elements 1, 3 and 5.
    for (size_t c = 0; c < columns; ++c) line.push_back(chars[r + rows * c]);
    lines.append(py::str(line));
  }
  return lines;
}

py::dict struct_element(const mxArray* s, size_t i) {
  py::dict d;
  for (int f = 0; f < mxGetNumberOfFields(s); ++f)
    d[py::str(mxGetFieldNameByNumber(s, f))] = to_python(mxGetFieldByNumber_700(s, i, f));
  return d;
}

}  // namespace

py::object to_python(const mxArray* a) {
  // A cell or struct field that was never filled is a null pointer, and reaches Python as None
  // through this line.
  if (a == nullptr) return py::none();
  switch (mxGetClassID(a)) {
    case mxDOUBLE_CLASS:
      return numeric<double>(a);
    case mxSINGLE_CLASS:
      return numeric<float>(a);
    case mxINT8_CLASS:
      return numeric<int8_t>(a);
    case mxUINT8_CLASS:
      return numeric<uint8_t>(a);
    case mxINT16_CLASS:
      return numeric<int16_t>(a);
    case mxUINT16_CLASS:
      return numeric<uint16_t>(a);
    case mxINT32_CLASS:
      return numeric<int32_t>(a);
    case mxUINT32_CLASS:
      return numeric<uint32_t>(a);
    case mxINT64_CLASS:
      return numeric<int64_t>(a);
    case mxUINT64_CLASS:
      return numeric<uint64_t>(a);
    case mxLOGICAL_CLASS:
      return logical(a);
    case mxCHAR_CLASS:
      return text(a);
    case mxSTRUCT_CLASS: {
      const size_t n = mxGetNumberOfElements(a);
      // Only exactly one element gives a dict; an empty struct array becomes an empty list.
      if (n == 1) return struct_element(a, 0);
      py::list elements;
      for (size_t i = 0; i < n; ++i) elements.append(struct_element(a, i));
      return elements;
    }
    case mxCELL_CLASS: {
      py::list elements;
      // A 1x1 cell stays a list of one, unlike a 1x1 struct. The dimensions are dropped: a 2x2
      // cell gives four elements in a flat list.
      for (size_t i = 0; i < mxGetNumberOfElements(a); ++i)
        elements.append(to_python(mxGetCell_700(a, i)));
      return elements;
    }
    default:
      throw py::type_error(std::string("the answer holds a value of class ") + mxGetClassName(a) +
                           ", which has no Python form");
  }
}

}  // namespace pyvarnholt
