// The runtime's MATLAB-value helpers: creating arrays from the generated code's
// data, slots, references, importing values back with their checks, decoding
// encoded struct arrays and building struct arrays field by field.
//
// Every refusal raises through sfrt_raise_error; nothing here keeps an object
// with a destructor alive across a raise.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/runtime/mex.h"
#include "host/runtime/sfrt.h"

namespace {

constexpr int kMaxDims = 32;
// "a struct array" or a class name ("function_handle" the longest), terminated.
constexpr int kClassTextSize = 24;

constexpr const char* kUnknownType = "Unsupported type code %d for '%s'.";
constexpr const char* kBadShape = "Invalid dimensions for '%s'.";
constexpr const char* kImportNothing = "Expected a value for '%s', got nothing.";
constexpr const char* kImportComplex = "Expected a real value for '%s'.";
constexpr const char* kImportReal = "Expected a complex value for '%s'.";
constexpr const char* kImportClass = "Expected a value of class %s for '%s', got %s.";
constexpr const char* kImportCount = "Expected %lu elements for '%s', got %lu.";
constexpr const char* kDecodeNothing =
    "Stateflow Internal Error: \nDecoding an encoded struct array gave no value.\n";
constexpr const char* kDecodeShape =
    "Stateflow Internal Error: \nDecoding an encoded struct array gave %s of %lu elements, "
    "expected a struct array of %d elements.\n";
constexpr const char* kStructBadSize = "Invalid struct array size %d x %d for '%s'.";
constexpr const char* kAddFieldNotStruct = "Cannot add field '%s' to '%s': not a struct array.";
constexpr const char* kAddFieldIndex =
    "Cannot add field '%s' to element %d of '%s' (%lu elements).";
constexpr const char* kAddFieldName = "Invalid field name '%s' for '%s'.";

// The class each type code stands for, and its name as messages give it.
struct TypeClass {
  int type;
  mxClassID cls;
  const char* name;
};
constexpr TypeClass kTypeClasses[] = {
    {kSfrtDouble, mxDOUBLE_CLASS, "double"},    {kSfrtSingle, mxSINGLE_CLASS, "single"},
    {kSfrtInt8, mxINT8_CLASS, "int8"},          {kSfrtUint8, mxUINT8_CLASS, "uint8"},
    {kSfrtInt16, mxINT16_CLASS, "int16"},       {kSfrtUint16, mxUINT16_CLASS, "uint16"},
    {kSfrtInt32, mxINT32_CLASS, "int32"},       {kSfrtUint32, mxUINT32_CLASS, "uint32"},
    {kSfrtBoolean, mxLOGICAL_CLASS, "logical"}, {kSfrtChars, mxCHAR_CLASS, "char"},
    {kSfrtCString, mxCHAR_CLASS, "char"},
};

// The row of a type code; null for an unknown code.
const TypeClass* type_class(int type) {
  for (const TypeClass& t : kTypeClasses) {
    if (t.type == type) return &t;
  }
  return nullptr;
}

// A zero-filled array of the class and shape through the MEX API: characters
// and logicals have their own creators, and neither is ever complex.
mxArray* new_data_array(mxClassID cls, mwSize ndim, const mwSize* dims, bool complex) {
  if (cls == mxCHAR_CLASS) return mxCreateCharArray_730(ndim, dims);
  if (cls == mxLOGICAL_CLASS) return mxCreateLogicalArray_730(ndim, dims);
  return mxCreateNumericArray_700(ndim, dims, cls, complex ? mxCOMPLEX : mxREAL);
}

// Reads `ndims` dimensions from the argument list: none is a scalar, one is a
// column of that length. Gives the dimension count written to `dims`, or -1.
int read_shape(int ndims, va_list args, mwSize* dims) {
  if (ndims < 0 || ndims > kMaxDims) return -1;
  if (ndims == 0) {
    dims[0] = 1;
    dims[1] = 1;
    return 2;
  }
  bool bad = false;
  for (int i = 0; i < ndims; ++i) {
    int d = va_arg(args, int);
    if (d < 0) bad = true;
    dims[i] = static_cast<mwSize>(d < 0 ? 0 : d);
  }
  if (bad) return -1;
  if (ndims == 1) {
    dims[1] = 1;
    return 2;
  }
  return ndims;
}

unsigned long shape_count(int n, const mwSize* dims) {
  unsigned long count = 1;
  for (int i = 0; i < n; ++i) count *= dims[i];
  return count;
}

}  // namespace

extern "C" {

// Complex data is interleaved (real, imaginary) pairs, as the generated code
// lays out its complex values.
mxArray* sfrt_mex_create(const char* name, const void* data, int type, int complexity,
                         int /*is_array*/, int /*shape_reserved*/, int ndims, ...) {
  if (name == nullptr) name = "";
  const TypeClass* row = type_class(type);
  if (row == nullptr) sfrt_raise_error(kUnknownType, type, name);
  const mxClassID cls = row->cls;
  mwSize dims[kMaxDims];
  va_list args;
  va_start(args, ndims);
  int n = read_shape(ndims, args, dims);
  va_end(args);
  if (n < 0) sfrt_raise_error(kBadShape, name);
  if (type == kSfrtCString && ndims == 0 && data != nullptr) {
    dims[1] = std::strlen(static_cast<const char*>(data));
  }
  mxArray* a = new_data_array(cls, static_cast<mwSize>(n), dims, complexity != 0);
  if (data == nullptr) return a;  // zeros
  std::size_t count = mxGetNumberOfElements(a);
  std::size_t size = mxGetElementSize(a);
  if (type == kSfrtCString) {
    // At most the text's own characters; the rest stays zero.
    const char* text = static_cast<const char*>(data);
    std::size_t length = strnlen(text, count);
    if (length > 0) std::memcpy(mxGetData(a), text, length);
  } else if (mxIsComplex(a)) {
    const unsigned char* src = static_cast<const unsigned char*>(data);
    unsigned char* re = static_cast<unsigned char*>(mxGetData(a));
    unsigned char* im = static_cast<unsigned char*>(mxGetImagData(a));
    for (std::size_t i = 0; i < count; ++i) {
      std::memcpy(re + i * size, src + 2 * i * size, size);
      std::memcpy(im + i * size, src + (2 * i + 1) * size, size);
    }
  } else if (count > 0) {
    std::memcpy(mxGetData(a), data, count * size);
  }
  return a;
}

void sfrt_mex_assign(mxArray** slot, mxArray* array, int persistent) {
  if (slot == nullptr) return;
  if (*slot != array) mxDestroyArray(*slot);
  *slot = array;
  if (persistent != 0 && array != nullptr) mexMakeArrayPersistent(array);
}

mxArray* sfrt_mex_reference(const mxArray* array) { return mxDuplicateArray(array); }

void sfrt_mex_import(const char* identifier, const mxArray* array, void* dest, int /*flag*/,
                     int type, int complexity, int /*is_array*/, int /*shape_reserved*/, int ndims,
                     ...) {
  if (identifier == nullptr) identifier = "";
  const TypeClass* row = type_class(type);
  if (row == nullptr) sfrt_raise_error(kUnknownType, type, identifier);
  const mxClassID cls = row->cls;
  mwSize dims[kMaxDims];
  va_list args;
  va_start(args, ndims);
  int n = read_shape(ndims, args, dims);
  va_end(args);
  if (n < 0) sfrt_raise_error(kBadShape, identifier);
  if (array == nullptr) sfrt_raise_error(kImportNothing, identifier);
  if (complexity == 0 && mxIsComplex(array)) sfrt_raise_error(kImportComplex, identifier);
  if (complexity != 0 && !mxIsComplex(array)) sfrt_raise_error(kImportReal, identifier);
  if (mxGetClassID(array) != cls) {
    sfrt_raise_error(kImportClass, row->name, identifier, mxGetClassName(array));
  }
  unsigned long expected = shape_count(n, dims);
  unsigned long got = mxGetNumberOfElements(array);
  if (got != expected) sfrt_raise_error(kImportCount, expected, identifier, got);
  if (dest == nullptr || expected == 0) return;
  std::size_t size = mxGetElementSize(array);
  if (complexity != 0) {
    const unsigned char* re = static_cast<const unsigned char*>(mxGetData(array));
    const unsigned char* im = static_cast<const unsigned char*>(mxGetImagData(array));
    unsigned char* out = static_cast<unsigned char*>(dest);
    for (std::size_t i = 0; i < expected; ++i) {
      std::memcpy(out + 2 * i * size, re + i * size, size);
      std::memcpy(out + (2 * i + 1) * size, im + i * size, size);
    }
  } else {
    std::memcpy(dest, mxGetData(array), expected * size);
  }
}

void sfrt_mex_destroy(mxArray** slot) {
  if (slot == nullptr) return;
  mxDestroyArray(*slot);
  *slot = nullptr;
}

mxArray* sfrt_mex_decode_struct_array(const char* const* texts, int n_texts, int n_elements,
                                      int /*per_text*/) {
  std::size_t length = 0;
  for (int i = 0; i < n_texts; ++i) length += texts[i] == nullptr ? 0 : std::strlen(texts[i]);
  mwSize dims[2] = {1, length};
  mxArray* text = mxCreateCharArray_730(2, dims);
  char* out = static_cast<char*>(mxGetData(text));
  for (int i = 0; i < n_texts; ++i) {
    if (texts[i] == nullptr) continue;
    std::size_t l = std::strlen(texts[i]);
    if (l == 0) continue;
    std::memcpy(out, texts[i], l);
    out += l;
  }
  mxArray* args[2] = {mxCreateString("mxDecode"), text};
  mxArray* result = nullptr;
  int failed = sfrt_call_matlab(1, &result, 2, args, "sf");
  mxDestroyArray(args[0]);
  mxDestroyArray(args[1]);
  if (failed != 0) {
    mxDestroyArray(result);
    sfrt_raise_error("%s", sfrt_error_text());
  }
  if (result == nullptr) sfrt_raise_error(kDecodeNothing);
  unsigned long count = mxGetNumberOfElements(result);
  if (!mxIsStruct(result) || count != static_cast<unsigned long>(n_elements)) {
    // The class name is the result's own text: copied before the result goes.
    char what[kClassTextSize];
    std::snprintf(what, sizeof what, "%s",
                  mxIsStruct(result) ? "a struct array" : mxGetClassName(result));
    mxDestroyArray(result);
    sfrt_raise_error(kDecodeShape, what, count, n_elements);
  }
  return result;
}

mxArray* sfrt_mex_create_struct_array(const char* name, int m, int n) {
  if (m < 0 || n < 0) sfrt_raise_error(kStructBadSize, m, n, name == nullptr ? "" : name);
  return mxCreateStructMatrix_730(static_cast<mwSize>(m), static_cast<mwSize>(n), 0, nullptr);
}

void sfrt_mex_add_field(mxArray* s, mxArray* value, const char* field, const char* name,
                        int index) {
  if (name == nullptr) name = "";
  if (field == nullptr) field = "";
  if (!mxIsStruct(s)) {
    mxDestroyArray(value);
    sfrt_raise_error(kAddFieldNotStruct, field, name);
  }
  unsigned long count = mxGetNumberOfElements(s);
  if (index < 0 || static_cast<unsigned long>(index) >= count) {
    mxDestroyArray(value);
    sfrt_raise_error(kAddFieldIndex, field, index, name, count);
  }
  int number = mxGetFieldNumber(s, field);
  if (number < 0) number = mxAddField(s, field);
  if (number < 0) {
    mxDestroyArray(value);
    sfrt_raise_error(kAddFieldName, field, name);
  }
  // A second value for the same field replaces the first, which the setter
  // leaves to us.
  mxArray* replaced = mxGetFieldByNumber_700(s, static_cast<mwIndex>(index), number);
  mxSetFieldByNumber_700(s, static_cast<mwIndex>(index), number, value);
  if (replaced != value) mxDestroyArray(replaced);
}

mxArray* sfrt_mex_name_capture_post_process(mxArray* array) { return array; }

}  // extern "C"
