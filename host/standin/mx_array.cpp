// MATLAB arrays: creation, reading, cells, struct fields, release and the
// counting that lets tests prove nothing leaked.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "host/runtime/host_half.h"
#include "host/runtime/host_session.h"
#include "host/standin/mx_array_internal.h"
#include "host/standin/standin_internal.h"
#include "host/standin/test_hooks.h"

namespace {

// --- what is left of a destroyed array ---
// On the platform every part of an array (its class name, data, sizes, field
// names) is freed with it. A strict build (VARNHOLT_STRICT_ARRAYS, the default)
// makes a use of any of them fail instead of reading what happens to be left:
// the parts are overwritten with a pattern and the array is kept a while in a
// quarantine, where a call of the API on it ends the process with a message.
// Under AddressSanitizer the array is freed at once: the sanitizer reports
// any later read of it, through the API or not.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif
#if defined(VARNHOLT_STRICT_ARRAYS) && VARNHOLT_STRICT_ARRAYS
constexpr bool kStrict = true;
#else
constexpr bool kStrict = false;
#endif

// Data bytes read back as NaN (double and single), -1 (integers), true
// (logical); texts as a row of '#'; every size as one no loop can reach.
constexpr unsigned char kPoisonByte = 0xFF;
constexpr char kPoisonChar = '#';
constexpr mwSize kPoisonSize = ~mwSize{0} / 2;
// The quarantine keeps the last arrays destroyed, up to a count and a size.
constexpr std::size_t kQuarantineArrays = 1024;
constexpr std::size_t kQuarantineBytes = std::size_t{64} << 20;

mxArray* g_quarantine[kQuarantineArrays];  // a ring, oldest at g_quarantine_first
std::size_t g_quarantine_first = 0;
std::size_t g_quarantine_count = 0;
std::size_t g_quarantine_bytes = 0;

[[noreturn]] void report_destroyed_use(const char* call) {
  std::fprintf(stderr, "%s: use of a destroyed array\n", call);
  std::fflush(stderr);
  std::abort();
}

void check_alive(const mxArray* a, const char* call) {
  if (kStrict && a != nullptr && a->destroyed) report_destroyed_use(call);
}

std::size_t storage_bytes(const mxArray* a) {
  std::size_t bytes = sizeof *a + (a->real.size() + a->imag.size()) * sizeof(uint64_t) +
                      a->slots.size() * sizeof(mxArray*) + a->dims.size() * sizeof(mwSize);
  for (const std::string& name : a->field_names) bytes += sizeof name + name.size();
  return bytes;
}

void poison(mxArray* a) {
  std::memset(a->real.data(), kPoisonByte, a->real.size() * sizeof(uint64_t));
  std::memset(a->imag.data(), kPoisonByte, a->imag.size() * sizeof(uint64_t));
  std::memset(a->class_name, kPoisonChar, sizeof a->class_name - 1);
  for (std::string& name : a->field_names) std::fill(name.begin(), name.end(), kPoisonChar);
  std::fill(a->dims.begin(), a->dims.end(), kPoisonSize);
  std::fill(a->slots.begin(), a->slots.end(), nullptr);
  a->block = nullptr;
  a->destroyed = true;
}

void evict_oldest() {
  mxArray* oldest = g_quarantine[g_quarantine_first];
  g_quarantine_first = (g_quarantine_first + 1) % kQuarantineArrays;
  --g_quarantine_count;
  g_quarantine_bytes -= storage_bytes(oldest);
  delete oldest;
}

// The end of an array that mxDestroyArray (or its holder's destruction) took.
void release(mxArray* a) {
  if (!kStrict || kSanitized) {
    delete a;
    return;
  }
  poison(a);
  const std::size_t bytes = storage_bytes(a);
  while (g_quarantine_count > 0 && (g_quarantine_count == kQuarantineArrays ||
                                    g_quarantine_bytes + bytes > kQuarantineBytes)) {
    evict_oldest();
  }
  g_quarantine[(g_quarantine_first + g_quarantine_count) % kQuarantineArrays] = a;
  ++g_quarantine_count;
  g_quarantine_bytes += bytes;
}

mxArray* new_array(mxClassID cls) {
  mxArray* a = new mxArray;
  a->cls = cls;
  std::snprintf(a->class_name, sizeof a->class_name, "%s", host::internal::class_name(cls));
  return a;
}

long g_live = 0;        // counted arrays alive, nested ones included
long g_persistent = 0;  // counted top-level arrays made persistent
std::unordered_set<mxArray*> g_temporaries;

// Registers a new top-level array with the counters.
mxArray* adopt(mxArray* a) {
  if (a->counted) ++g_live;
  if (a->counted && host::internal::mex_call_depth() > 0) {
    a->temporary = true;
    g_temporaries.insert(a);
  }
  return a;
}

// A value taken out of its slot by another: top-level again, and in a MEX
// call one of its temporaries, as a new array would be.
void adopt_replaced(mxArray* a) {
  a->parent = nullptr;
  if (host::internal::mex_call_depth() > 0 && !a->temporary) {
    a->temporary = true;
    g_temporaries.insert(a);
  }
}

void untrack_temporary(mxArray* a) {
  if (a->temporary) {
    a->temporary = false;
    g_temporaries.erase(a);
  }
}

void drop_persistent(mxArray* a) {
  if (a->persistent) {
    a->persistent = false;
    if (a->counted && a->parent == nullptr) --g_persistent;
  }
}

mwSize product(const std::vector<mwSize>& dims) {
  mwSize n = 1;
  for (mwSize d : dims) n *= d;
  return n;
}

// Dimensions as the host keeps them: at least two, trailing singletons beyond
// the second dropped. ndim 0 is 0x0, ndim 1 a column.
std::vector<mwSize> shape(mwSize ndim, const mwSize* dims) {
  std::vector<mwSize> d;
  if (ndim == 0 || dims == nullptr) return {0, 0};
  d.assign(dims, dims + ndim);
  if (d.size() == 1) d.push_back(1);
  while (d.size() > 2 && d.back() == 1) d.pop_back();
  return d;
}

void resize_data(mxArray* a) {
  std::size_t bytes = host::internal::class_element_size(a->cls) * product(a->dims);
  std::size_t words = (bytes + 7) / 8;
  a->real.assign(words, 0);
  a->imag.assign(a->complex ? words : 0, 0);
}

bool valid_field_name(const char* name) {
  if (name == nullptr || name[0] == '\0') return false;
  unsigned char c0 = static_cast<unsigned char>(name[0]);
  if (!((c0 >= 'A' && c0 <= 'Z') || (c0 >= 'a' && c0 <= 'z'))) return false;
  for (const char* p = name; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    bool ok =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

int field_index(const mxArray* s, const char* name) {
  if (s == nullptr || s->cls != mxSTRUCT_CLASS || name == nullptr) return -1;
  for (std::size_t f = 0; f < s->field_names.size(); ++f) {
    if (s->field_names[f] == name) return static_cast<int>(f);
  }
  return -1;
}

void destroy_tree(mxArray* a) {
  for (mxArray* child : a->slots) {
    if (child != nullptr) destroy_tree(child);
  }
  if (a->counted) --g_live;
  if (a->persistent && a->counted && a->parent == nullptr) --g_persistent;
  if (a->temporary) g_temporaries.erase(a);
  release(a);
}

// Removes `child` from its parent's slot, leaving the slot empty.
void detach(mxArray* child) {
  mxArray* parent = child->parent;
  if (parent == nullptr) return;
  for (mxArray*& slot : parent->slots) {
    if (slot == child) slot = nullptr;
  }
  child->parent = nullptr;
}

// Puts `value` into `slot` of `parent`; the value stops being a top-level
// array. A value the slot held before is left to the caller, as the
// platform leaves it: it is a top-level array again (a temporary of the MEX
// call in progress), which the caller destroys or the leak counts find.
void attach(mxArray* parent, mxArray*& slot, mxArray* value) {
  if (slot == value) return;
  if (value != nullptr && !value->counted) return;  // a block array stays with its block
  for (const mxArray* p = parent; p != nullptr; p = p->parent) {
    if (p == value) return;  // an array cannot hold itself
  }
  if (value != nullptr) {
    if (value->parent != nullptr) detach(value);
    untrack_temporary(value);
    drop_persistent(value);
  }
  mxArray* old = slot;
  slot = value;
  if (value != nullptr) value->parent = parent;
  if (old != nullptr) adopt_replaced(old);
}

mxArray* duplicate_tree(const mxArray* a) {
  mxArray* d = new_array(a->cls);
  d->complex = a->complex;
  d->dims = a->dims;
  d->real = a->real;
  d->imag = a->imag;
  d->field_names = a->field_names;
  d->block = a->block;
  d->slots.resize(a->slots.size(), nullptr);
  ++g_live;  // a duplicate is always counted, even of a block array
  for (std::size_t i = 0; i < a->slots.size(); ++i) {
    if (a->slots[i] != nullptr) {
      d->slots[i] = duplicate_tree(a->slots[i]);
      d->slots[i]->parent = d;
    }
  }
  return d;
}

template <typename T>
double element_as_double(const mxArray* a) {
  T v;
  std::memcpy(&v, a->real.data(), sizeof v);
  return static_cast<double>(v);
}

// mxGetString as the platform documents it: as many characters as fit in
// buflen - 1, always terminated; 1 when the text was cut or the array is no
// text, 0 on success and for a buflen of 0 (nothing written). The buffer's
// buflen bytes are all the callee's: a strict build clears the ones after
// the terminator, so a caller that gives more than it has is caught.
int copy_string(const mxArray* a, char* buf, mwSize buflen) {
  if (buflen == 0) return 0;
  if (buf == nullptr) return 1;
  const bool text = a != nullptr && a->cls == mxCHAR_CLASS;
  const mwSize n = text ? product(a->dims) : 0;
  const mwSize copied = n < buflen - 1 ? n : buflen - 1;
  if (copied > 0) std::memcpy(buf, a->real.data(), copied);
  buf[copied] = '\0';
  if (kStrict) std::memset(buf + copied + 1, 0, buflen - copied - 1);
  return text && copied == n ? 0 : 1;
}

mxArray* new_struct(std::vector<mwSize> dims, int nfields, const char** fieldnames) {
  if (nfields < 0 || (nfields > 0 && fieldnames == nullptr)) return nullptr;
  std::vector<std::string> names;
  for (int f = 0; f < nfields; ++f) {
    if (!valid_field_name(fieldnames[f])) return nullptr;
    for (const std::string& n : names) {
      if (n == fieldnames[f]) return nullptr;
    }
    names.emplace_back(fieldnames[f]);
  }
  mxArray* a = new_array(mxSTRUCT_CLASS);
  a->dims = std::move(dims);
  a->field_names = std::move(names);
  a->slots.assign(product(a->dims) * a->field_names.size(), nullptr);
  return adopt(a);
}

}  // namespace

namespace host::internal {

mwSize element_count(const mxArray* a) { return a == nullptr ? 0 : product(a->dims); }

std::size_t class_element_size(mxClassID cls) {
  switch (cls) {
    case mxDOUBLE_CLASS:
    case mxINT64_CLASS:
    case mxUINT64_CLASS:
      return 8;
    case mxSINGLE_CLASS:
    case mxINT32_CLASS:
    case mxUINT32_CLASS:
      return 4;
    case mxINT16_CLASS:
    case mxUINT16_CLASS:
      return 2;
    case mxINT8_CLASS:
    case mxUINT8_CLASS:
    case mxLOGICAL_CLASS:
    case mxCHAR_CLASS:
      return 1;
    default:
      return 0;
  }
}

bool is_data_class(mxClassID cls) { return class_element_size(cls) != 0; }

mxArray* new_data_array(mxClassID cls, mwSize ndim, const mwSize* dims, bool complex) {
  if (!is_data_class(cls)) return nullptr;
  mxArray* a = new_array(cls);
  a->complex = complex && cls != mxCHAR_CLASS && cls != mxLOGICAL_CLASS;
  a->dims = shape(ndim, dims);
  resize_data(a);
  return adopt(a);
}

const char* class_name(mxClassID cls) {
  switch (cls) {
    case mxCELL_CLASS:
      return "cell";
    case mxSTRUCT_CLASS:
      return "struct";
    case mxLOGICAL_CLASS:
      return "logical";
    case mxCHAR_CLASS:
      return "char";
    case mxVOID_CLASS:
      return "void";
    case mxDOUBLE_CLASS:
      return "double";
    case mxSINGLE_CLASS:
      return "single";
    case mxINT8_CLASS:
      return "int8";
    case mxUINT8_CLASS:
      return "uint8";
    case mxINT16_CLASS:
      return "int16";
    case mxUINT16_CLASS:
      return "uint16";
    case mxINT32_CLASS:
      return "int32";
    case mxUINT32_CLASS:
      return "uint32";
    case mxINT64_CLASS:
      return "int64";
    case mxUINT64_CLASS:
      return "uint64";
    case mxFUNCTION_CLASS:
      return "function_handle";
    case mxBLOCK_CLASS:
      return "block";
    default:
      return "unknown";
  }
}

void release_temporary(mxArray* a) {
  if (a != nullptr) untrack_temporary(a);
}

long take_leaked_temporaries() {
  // Clearing a set empties every bucket, however few the elements: the common
  // call, which left nothing, does not pay for that.
  if (g_temporaries.empty()) return 0;
  long n = static_cast<long>(g_temporaries.size());
  for (mxArray* a : g_temporaries) a->temporary = false;
  g_temporaries.clear();
  return n;
}

}  // namespace host::internal

namespace host::half {

mxArray* new_block_array(SimBlock* block) {
  mxArray* a = new_array(mxBLOCK_CLASS);
  a->dims = {1, 1};
  a->block = block;
  a->counted = false;
  a->persistent = true;
  return a;
}

mxArray* new_host_double_array(mwSize m, mwSize n) {
  mxArray* a = new_array(mxDOUBLE_CLASS);
  a->dims = {m, n};
  resize_data(a);
  a->counted = false;
  a->persistent = true;
  return a;
}

void release_host_array(mxArray* a) { delete a; }  // not counted, no contents

}  // namespace host::half

namespace host {
long live_arrays() { return g_live; }
long persistent_arrays() { return g_persistent; }
}  // namespace host

using host::internal::new_data_array;

extern "C" {

// ---------------- creation ----------------

mxArray* mxCreateDoubleMatrix_730(mwSize m, mwSize n, mxComplexity complexity) {
  mwSize dims[2] = {m, n};
  return new_data_array(mxDOUBLE_CLASS, 2, dims, complexity == mxCOMPLEX);
}

mxArray* mxCreateDoubleScalar(double value) {
  mxArray* a = mxCreateDoubleMatrix_730(1, 1, mxREAL);
  std::memcpy(a->real.data(), &value, sizeof value);
  return a;
}

mxArray* mxCreateString(const char* text) {
  if (text == nullptr) text = "";
  mwSize dims[2] = {1, std::strlen(text)};
  mxArray* a = new_data_array(mxCHAR_CLASS, 2, dims, false);
  if (dims[1] > 0) std::memcpy(a->real.data(), text, dims[1]);
  return a;
}

mxArray* mxCreateCharArray_730(mwSize ndim, const mwSize* dims) {
  return new_data_array(mxCHAR_CLASS, ndim, dims, false);
}

mxArray* mxCreateLogicalScalar(bool value) {
  mwSize dims[2] = {1, 1};
  mxArray* a = new_data_array(mxLOGICAL_CLASS, 2, dims, false);
  reinterpret_cast<unsigned char*>(a->real.data())[0] = value ? 1 : 0;
  return a;
}

mxArray* mxCreateNumericMatrix_730(mwSize m, mwSize n, mxClassID cls, mxComplexity complexity) {
  mwSize dims[2] = {m, n};
  return new_data_array(cls, 2, dims, complexity == mxCOMPLEX);
}

mxArray* mxCreateLogicalArray_730(mwSize ndim, const mwSize* dims) {
  return new_data_array(mxLOGICAL_CLASS, ndim, dims, false);
}

mxArray* mxCreateNumericArray_700(mwSize ndim, const mwSize* dims, mxClassID cls,
                                  mxComplexity complexity) {
  return new_data_array(cls, ndim, dims, complexity == mxCOMPLEX);
}

mxArray* mxCreateStructMatrix_730(mwSize m, mwSize n, int nfields, const char** fieldnames) {
  return new_struct({m, n}, nfields, fieldnames);
}

mxArray* mxCreateStructArray_700(mwSize ndim, const mwSize* dims, int nfields,
                                 const char** fieldnames) {
  return new_struct(shape(ndim, dims), nfields, fieldnames);
}

mxArray* mxCreateCellMatrix_700(mwSize m, mwSize n) {
  mxArray* a = new_array(mxCELL_CLASS);
  a->dims = {m, n};
  a->slots.assign(m * n, nullptr);
  return adopt(a);
}

mxArray* mxDuplicateArray(const mxArray* a) {
  check_alive(a, __func__);
  if (a == nullptr) return nullptr;
  mxArray* d = duplicate_tree(a);
  --g_live;  // adopt counts the top level once more
  return adopt(d);
}

// ---------------- release ----------------

void mxDestroyArray(mxArray* a) {
  if (a == nullptr) return;
  if (a->destroyed) report_destroyed_use(__func__);
  if (!a->counted) return;  // the host's own block arrays are released with the block
  detach(a);
  destroy_tree(a);
}

void* mxMalloc(std::size_t n) { return std::malloc(n == 0 ? 1 : n); }
void* mxCalloc(std::size_t n, std::size_t size) {
  return std::calloc(n == 0 ? 1 : n, size == 0 ? 1 : size);
}
void mxFree(void* p) { std::free(p); }

// ---------------- reading ----------------

mxClassID mxGetClassID(const mxArray* a) {
  check_alive(a, __func__);
  return a == nullptr ? mxUNKNOWN_CLASS : a->cls;
}
// The text belongs to the array: it is gone once the array is destroyed.
const char* mxGetClassName(const mxArray* a) {
  check_alive(a, __func__);
  return a == nullptr ? host::internal::class_name(mxUNKNOWN_CLASS) : a->class_name;
}
bool mxIsChar(const mxArray* a) {
  check_alive(a, __func__);
  return a != nullptr && a->cls == mxCHAR_CLASS;
}
bool mxIsDouble(const mxArray* a) {
  check_alive(a, __func__);
  return a != nullptr && a->cls == mxDOUBLE_CLASS;
}
bool mxIsNumeric(const mxArray* a) {
  check_alive(a, __func__);
  if (a == nullptr) return false;
  return a->cls >= mxDOUBLE_CLASS && a->cls <= mxUINT64_CLASS;
}
bool mxIsComplex(const mxArray* a) {
  check_alive(a, __func__);
  return a != nullptr && a->complex;
}
bool mxIsStruct(const mxArray* a) {
  check_alive(a, __func__);
  return a != nullptr && a->cls == mxSTRUCT_CLASS;
}
bool mxIsCell(const mxArray* a) {
  check_alive(a, __func__);
  return a != nullptr && a->cls == mxCELL_CLASS;
}
bool mxIsLogical(const mxArray* a) {
  check_alive(a, __func__);
  return a != nullptr && a->cls == mxLOGICAL_CLASS;
}
bool mxIsEmpty(const mxArray* a) {
  check_alive(a, __func__);
  return a == nullptr || product(a->dims) == 0;
}

mwSize mxGetM(const mxArray* a) {
  check_alive(a, __func__);
  return a == nullptr ? 0 : a->dims[0];
}
mwSize mxGetN(const mxArray* a) {
  check_alive(a, __func__);
  if (a == nullptr) return 0;
  mwSize n = 1;
  for (std::size_t i = 1; i < a->dims.size(); ++i) n *= a->dims[i];
  return n;
}
mwSize mxGetNumberOfDimensions(const mxArray* a) {
  check_alive(a, __func__);
  return a == nullptr ? 0 : a->dims.size();
}
const mwSize* mxGetDimensions(const mxArray* a) {
  check_alive(a, __func__);
  return a == nullptr ? nullptr : a->dims.data();
}
mwSize mxGetNumberOfElements(const mxArray* a) {
  check_alive(a, __func__);
  return host::internal::element_count(a);
}

mwSize mxGetElementSize(const mxArray* a) {
  check_alive(a, __func__);
  if (a == nullptr) return 0;
  if (a->cls == mxSTRUCT_CLASS || a->cls == mxCELL_CLASS) return sizeof(mxArray*);
  return host::internal::class_element_size(a->cls);
}

double* mxGetPr(const mxArray* a) {
  check_alive(a, __func__);
  if (a == nullptr || a->cls != mxDOUBLE_CLASS || a->real.empty()) return nullptr;
  return reinterpret_cast<double*>(const_cast<uint64_t*>(a->real.data()));
}

double* mxGetPi(const mxArray* a) {
  check_alive(a, __func__);
  if (a == nullptr || a->cls != mxDOUBLE_CLASS || a->imag.empty()) return nullptr;
  return reinterpret_cast<double*>(const_cast<uint64_t*>(a->imag.data()));
}

void* mxGetData(const mxArray* a) {
  check_alive(a, __func__);
  if (a == nullptr || !host::internal::is_data_class(a->cls) || a->real.empty()) return nullptr;
  return const_cast<uint64_t*>(a->real.data());
}

void* mxGetImagData(const mxArray* a) {
  check_alive(a, __func__);
  if (a == nullptr || a->imag.empty()) return nullptr;
  return const_cast<uint64_t*>(a->imag.data());
}

double mxGetScalar(const mxArray* a) {
  check_alive(a, __func__);
  if (a == nullptr || product(a->dims) == 0) return 0.0;
  switch (a->cls) {
    case mxDOUBLE_CLASS:
      return element_as_double<double>(a);
    case mxSINGLE_CLASS:
      return element_as_double<float>(a);
    case mxINT8_CLASS:
      return element_as_double<int8_t>(a);
    case mxUINT8_CLASS:
      return element_as_double<uint8_t>(a);
    case mxINT16_CLASS:
      return element_as_double<int16_t>(a);
    case mxUINT16_CLASS:
      return element_as_double<uint16_t>(a);
    case mxINT32_CLASS:
      return element_as_double<int32_t>(a);
    case mxUINT32_CLASS:
      return element_as_double<uint32_t>(a);
    case mxINT64_CLASS:
      return element_as_double<int64_t>(a);
    case mxUINT64_CLASS:
      return element_as_double<uint64_t>(a);
    // A logical element is true or false, whatever non-zero byte holds it.
    case mxLOGICAL_CLASS:
      return element_as_double<uint8_t>(a) != 0.0 ? 1.0 : 0.0;
    case mxCHAR_CLASS:
      return element_as_double<unsigned char>(a);
    default:
      return 0.0;
  }
}

int mxGetString_730(const mxArray* a, char* buf, mwSize buflen) {
  check_alive(a, __func__);
  return copy_string(a, buf, buflen);
}
int mxGetString_700(const mxArray* a, char* buf, mwSize buflen) {
  check_alive(a, __func__);
  return copy_string(a, buf, buflen);
}

char* mxArrayToString(const mxArray* a) {
  check_alive(a, __func__);
  if (a == nullptr || a->cls != mxCHAR_CLASS) return nullptr;
  mwSize n = product(a->dims);
  char* text = static_cast<char*>(mxMalloc(n + 1));
  if (n > 0) std::memcpy(text, a->real.data(), n);
  text[n] = '\0';
  return text;
}

// ---------------- cells ----------------

mxArray* mxGetCell_700(const mxArray* cell, mwIndex i) {
  check_alive(cell, __func__);
  if (cell == nullptr || cell->cls != mxCELL_CLASS || i >= cell->slots.size()) return nullptr;
  return cell->slots[i];
}

// The value the cell held before is the caller's, as with MATLAB's.
void mxSetCell_700(mxArray* cell, mwIndex i, mxArray* value) {
  check_alive(cell, __func__);
  check_alive(value, __func__);
  if (cell == nullptr || cell->cls != mxCELL_CLASS || i >= cell->slots.size()) return;
  attach(cell, cell->slots[i], value);
}

// ---------------- struct fields ----------------

int mxGetNumberOfFields(const mxArray* s) {
  check_alive(s, __func__);
  if (s == nullptr || s->cls != mxSTRUCT_CLASS) return 0;
  return static_cast<int>(s->field_names.size());
}

const char* mxGetFieldNameByNumber(const mxArray* s, int n) {
  check_alive(s, __func__);
  if (s == nullptr || s->cls != mxSTRUCT_CLASS || n < 0 ||
      static_cast<std::size_t>(n) >= s->field_names.size())
    return nullptr;
  return s->field_names[static_cast<std::size_t>(n)].c_str();
}

int mxGetFieldNumber(const mxArray* s, const char* name) {
  check_alive(s, __func__);
  return field_index(s, name);
}

int mxAddField(mxArray* s, const char* name) {
  check_alive(s, __func__);
  if (s == nullptr || s->cls != mxSTRUCT_CLASS || !valid_field_name(name)) return -1;
  int existing = field_index(s, name);
  if (existing >= 0) return existing;
  std::size_t old_fields = s->field_names.size();
  std::size_t elements = product(s->dims);
  std::vector<mxArray*> slots(elements * (old_fields + 1), nullptr);
  for (std::size_t e = 0; e < elements; ++e) {
    for (std::size_t f = 0; f < old_fields; ++f) {
      slots[e * (old_fields + 1) + f] = s->slots[e * old_fields + f];
    }
  }
  s->slots.swap(slots);
  s->field_names.emplace_back(name);
  return static_cast<int>(old_fields);
}

mxArray* mxGetFieldByNumber_700(const mxArray* s, mwIndex i, int n) {
  check_alive(s, __func__);
  if (s == nullptr || s->cls != mxSTRUCT_CLASS || n < 0) return nullptr;
  std::size_t fields = s->field_names.size();
  if (static_cast<std::size_t>(n) >= fields || i >= product(s->dims)) return nullptr;
  return s->slots[i * fields + static_cast<std::size_t>(n)];
}

mxArray* mxGetField_700(const mxArray* s, mwIndex i, const char* name) {
  check_alive(s, __func__);
  return mxGetFieldByNumber_700(s, i, field_index(s, name));
}

// The value the field held before is the caller's, as with MATLAB's.
void mxSetFieldByNumber_700(mxArray* s, mwIndex i, int n, mxArray* value) {
  check_alive(s, __func__);
  check_alive(value, __func__);
  if (s == nullptr || s->cls != mxSTRUCT_CLASS || n < 0) return;
  std::size_t fields = s->field_names.size();
  if (static_cast<std::size_t>(n) >= fields || i >= product(s->dims)) return;
  attach(s, s->slots[i * fields + static_cast<std::size_t>(n)], value);
}

void mxSetField_730(mxArray* s, mwIndex i, const char* name, mxArray* value) {
  check_alive(s, __func__);
  mxSetFieldByNumber_700(s, i, field_index(s, name), value);
}

}  // extern "C"

// ---------------- persistence (MEX side of the array bookkeeping) ----------------

// Only a top-level array can be persistent: a nested one lives and dies with
// the array that holds it.
extern "C" void mexMakeArrayPersistent(mxArray* a) {
  check_alive(a, __func__);
  if (a == nullptr || a->persistent || a->parent != nullptr) return;
  untrack_temporary(a);
  a->persistent = true;
  if (a->counted && a->parent == nullptr) ++g_persistent;
}

extern "C" void mexMakeMemoryPersistent(void*) {}

extern "C" SimBlock* ssBlockFromArray(const mxArray* a) {
  check_alive(a, __func__);
  if (a == nullptr || a->cls != mxBLOCK_CLASS) return nullptr;
  return a->block;
}
