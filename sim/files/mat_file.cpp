// MAT-file reading and writing, and the mxArray <-> matio conversion.
#include "sim/files/mat_file.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/file_system.h"
#include "platform/worker_thread.h"
#include "sim/engine/error.h"
#include "sim/files/mat_file_check.h"
#include "sim/files/matio_library.h"

namespace sim {

const bool kMatFilesBuilt = true;

void MatVarDeleter::operator()(matvar_t* v) const { matio().VarFree(v); }

namespace {

// Limits on what a file may make us build: nesting and total element count.
constexpr int kMaxDepth = 32;
constexpr int kMaxRank = 32;
// Comes to 268,435,456 elements, summed over a variable and all that is nested in it. As doubles
// that is 2 GiB of data.
constexpr size_t kMaxElements = size_t{1} << 28;
constexpr size_t kMaxFieldName = 63;

// One row ties a host class to matio's class, storage type and element size, so both directions of
// the conversion agree. Logical and char have no row: the lookups return null for them and they
// are handled in branches of their own.
struct NumericClass {
  mxClassID mx;
  matio_classes mat;
  matio_types type;
  size_t size;
  const char* name;
};
constexpr NumericClass kNumericClasses[] = {
    {mxDOUBLE_CLASS, MAT_C_DOUBLE, MAT_T_DOUBLE, 8, "double"},
    {mxSINGLE_CLASS, MAT_C_SINGLE, MAT_T_SINGLE, 4, "single"},
    {mxINT8_CLASS, MAT_C_INT8, MAT_T_INT8, 1, "int8"},
    {mxUINT8_CLASS, MAT_C_UINT8, MAT_T_UINT8, 1, "uint8"},
    {mxINT16_CLASS, MAT_C_INT16, MAT_T_INT16, 2, "int16"},
    {mxUINT16_CLASS, MAT_C_UINT16, MAT_T_UINT16, 2, "uint16"},
    {mxINT32_CLASS, MAT_C_INT32, MAT_T_INT32, 4, "int32"},
    {mxUINT32_CLASS, MAT_C_UINT32, MAT_T_UINT32, 4, "uint32"},
    {mxINT64_CLASS, MAT_C_INT64, MAT_T_INT64, 8, "int64"},
    {mxUINT64_CLASS, MAT_C_UINT64, MAT_T_UINT64, 8, "uint64"},
};

const NumericClass* numeric_of_mx(mxClassID cls) {
  for (const NumericClass& c : kNumericClasses)
    if (c.mx == cls) return &c;
  return nullptr;
}
const NumericClass* numeric_of_mat(matio_classes cls) {
  for (const NumericClass& c : kNumericClasses)
    if (c.mat == cls) return &c;
  return nullptr;
}

[[noreturn]] void refuse(const std::string& what, const std::string& why) {
  throw Error(Error::kInput, what + ": " + why);
}

// matio reports through a logger; keep its messages off the terminal and
// let the callers report failures in their own words.
void quiet_matio_log(int, char*) {}
// The local static runs the setup once even when several threads arrive together, as the preload
// worker and a reader may. Each caller asks matio_functions() first and comes here only when that
// succeeded.
void silence_matio() {
  static const bool done = [] {
    matio().LogInitFunc("varnholt", quiet_matio_log);
    return true;
  }();
  (void)done;
}

// ---------------------------------------------------------------------------
// mxArray -> matio

MatVarPtr matvar_from_array(const char* name, const mxArray* a, int depth);

// Wraps the raw pointer at once, so that a later throw frees the variable through VarFree. A null
// from matio is an I/O error here, not an input error.
MatVarPtr matvar_or_throw(matvar_t* v, const char* what) {
  if (!v) throw Error(Error::kIo, std::string("matio could not make the variable ") + what);
  return MatVarPtr(v);
}

// Converts by class and calls itself for struct fields and cells, one level deeper each time. The
// data pointers handed to matio may belong to locals of this function: without
// MAT_F_DONT_COPY_DATA among the options, VarCreate copies what they point to before it returns.
MatVarPtr matvar_from_array(const char* name, const mxArray* a, int depth) {
  const char* label = name ? name : "(cell element)";
  // The top-level value has depth 0, so 32 levels below it pass and the 33rd is refused.
  // array_from_matvar stops at the same depth.
  if (depth > kMaxDepth) refuse(label, "nested too deeply for a MAT file");
  // A cell or field that was never set is null in the host's array. It is written as MATLAB shows
  // it, a 0x0 double.
  if (!a)
    return matvar_or_throw(matio().VarCreate(name, MAT_C_DOUBLE, MAT_T_DOUBLE, 2,
                                             std::vector<size_t>{0, 0}.data(), nullptr, 0),
                           label);
  const mwSize rank = mxGetNumberOfDimensions(a);
  const mwSize* d = mxGetDimensions(a);
  // Missing dimensions are filled up with ones to reach the two a MAT array needs: {5} becomes
  // 5x1, with the element count unchanged.
  std::vector<size_t> dims(d, d + rank);
  while (dims.size() < 2) dims.push_back(1);
  const size_t n = mxGetNumberOfElements(a);
  const int r = static_cast<int>(dims.size());
  const mxClassID cls = mxGetClassID(a);

  if (const NumericClass* c = numeric_of_mx(cls)) {
    if (mxIsComplex(a)) {
      // For complex data matio expects the address of a pair of pointers, real and imaginary part,
      // rather than one block of numbers.
      mat_complex_split_t z{mxGetData(a), mxGetImagData(a)};
      return matvar_or_throw(
          matio().VarCreate(name, c->mat, c->type, r, dims.data(), n ? &z : nullptr, MAT_F_COMPLEX),
          label);
    }
    return matvar_or_throw(
        matio().VarCreate(name, c->mat, c->type, r, dims.data(), n ? mxGetData(a) : nullptr, 0),
        label);
  }
  if (cls == mxLOGICAL_CLASS) {
    std::vector<uint8_t> bytes(n);
    const size_t size = mxGetElementSize(a);
    const unsigned char* src = static_cast<const unsigned char*>(mxGetData(a));
    for (size_t i = 0; i < n; ++i) {
      bool on = false;
      // The element's width is the host's choice, so any nonzero byte makes it true: with 4-byte
      // elements, 0 0 1 0 is written as the single byte 1.
      for (size_t b = 0; b < size; ++b) on = on || src[i * size + b] != 0;
      bytes[i] = on ? 1 : 0;
    }
    return matvar_or_throw(matio().VarCreate(name, MAT_C_UINT8, MAT_T_UINT8, r, dims.data(),
                                             n ? bytes.data() : nullptr, MAT_F_LOGICAL),
                           label);
  }
  if (cls == mxCHAR_CLASS) {
    const size_t size = mxGetElementSize(a);
    if (size != 1 && size != 2) refuse(label, "char elements of an unexpected size");
    return matvar_or_throw(
        matio().VarCreate(name, MAT_C_CHAR, size == 2 ? MAT_T_UINT16 : MAT_T_UINT8, r, dims.data(),
                          n ? mxGetData(a) : nullptr, 0),
        label);
  }
  if (cls == mxSTRUCT_CLASS) {
    const int nfields = mxGetNumberOfFields(a);
    std::vector<const char*> names(static_cast<size_t>(nfields));
    for (int f = 0; f < nfields; ++f) names[f] = mxGetFieldNameByNumber(a, f);
    MatVarPtr v = matvar_or_throw(
        matio().VarCreateStruct(name, r, dims.data(), nfields ? names.data() : nullptr,
                                static_cast<unsigned>(nfields)),
        label);
    // Elements run outside and fields inside, each value going to its own (field, element) pair.
    // Fields that are null in the host array still get a value, through the 0x0 double above.
    for (size_t i = 0; i < n; ++i)
      for (int f = 0; f < nfields; ++f) {
        MatVarPtr field = matvar_from_array(names[f], mxGetFieldByNumber_700(a, i, f), depth + 1);
        // release() hands the new field to the struct, which frees it with itself from then on.
        // The setter returns the value that was there before, now owned by nobody, and VarFree
        // disposes of that one.
        matio().VarFree(
            matio().VarSetStructFieldByIndex(v.get(), static_cast<size_t>(f), i, field.release()));
      }
    return v;
  }
  if (cls == mxCELL_CLASS) {
    MatVarPtr v = matvar_or_throw(
        matio().VarCreate(name, MAT_C_CELL, MAT_T_CELL, r, dims.data(), nullptr, 0), label);
    for (size_t i = 0; i < n; ++i) {
      MatVarPtr cell = matvar_from_array(nullptr, mxGetCell_700(a, i), depth + 1);
      matio().VarFree(matio().VarSetCell(v.get(), static_cast<int>(i), cell.release()));
    }
    return v;
  }
  refuse(label, std::string("a MATLAB value of class ") + mxGetClassName(a) +
                    " cannot be written to a MAT file");
}

// ---------------------------------------------------------------------------
// matio -> mxArray, every fact checked

struct Budget {
  // Elements counted so far in one conversion. Parents, fields and cells all add to the same
  // total, so many small nested arrays meet the limit just as one large array does.
  size_t elements = 0;
};

size_t checked_elements(const matvar_t* v, const std::string& what, Budget* budget) {
  if (v->rank < 2 || v->rank > kMaxRank || !v->dims) refuse(what, "an array of impossible rank");
  size_t n = 1;
  for (int i = 0; i < v->rank; ++i) {
    const size_t d = v->dims[i];
    // Dividing the limit instead of multiplying first keeps n from overflowing. For 2^20 x 2^10,
    // the second step compares 2^20 with 2^28 / 2^10 = 2^18 and refuses. A zero dimension skips
    // the division and makes n zero.
    if (d != 0 && n > kMaxElements / d) refuse(what, "an array too large to load");
    n *= d;
  }
  // The subtraction cannot wrap, because the total grows only after this test and so never passes
  // kMaxElements.
  if (n > kMaxElements - budget->elements) refuse(what, "arrays too large to load");
  budget->elements += n;
  return n;
}

// Takes ownership straight away, so that a refusal further on frees the half-built array.
MxPtr array_or_refuse(mxArray* a, const std::string& what) {
  if (!a) refuse(what, "the host could not make the array");
  return MxPtr(a);
}

// Accepts an ASCII letter followed by ASCII letters, digits or underscores, at most 63 characters:
// "a_1" passes, "_a" and "1a" do not. The ranges are compared directly, so the locale has no say.
bool valid_field_name(const char* name) {
  if (!name || !name[0]) return false;
  const size_t len = std::strlen(name);
  if (len > kMaxFieldName) return false;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!letter(name[0])) return false;
  for (size_t i = 1; i < len; ++i) {
    const char c = name[i];
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
  }
  return true;
}

// The way back from matvar_from_array. Each branch compares type, element size and byte count with
// the dimensions before it reads through v->data, and nested values recurse with the same budget.
// `what` grows along the way, so that an error names the exact place.
MxPtr array_from_matvar(const matvar_t* v, const std::string& what, int depth, Budget* budget) {
  if (!v) refuse(what, "missing value");
  if (depth > kMaxDepth) refuse(what, "nested too deeply");
  const size_t n = checked_elements(v, what, budget);
  std::vector<mwSize> dims(v->dims, v->dims + v->rank);

  // This has to come before the numeric lookup: a logical is stored under a numeric class and
  // would otherwise load as plain numbers, or be refused there for its storage type.
  if (v->isLogical) {
    if (v->class_type != MAT_C_UINT8 && v->class_type != MAT_C_DOUBLE)
      refuse(what, "a logical array of an unexpected storage class");
    if (n != 1 || v->rank != 2) refuse(what, "only logical scalars can be loaded");
    if (v->data_type != MAT_T_UINT8 || v->data_size != 1 || v->nbytes != 1 || !v->data)
      refuse(what, "a damaged logical value");
    return array_or_refuse(mxCreateLogicalScalar(*static_cast<const uint8_t*>(v->data) != 0), what);
  }
  if (const NumericClass* c = numeric_of_mat(v->class_type)) {
    if (v->data_type != c->type || static_cast<size_t>(v->data_size) != c->size)
      refuse(what, std::string("a ") + c->name + " array holding data of another type");
    // With n at most 2^28 and elements of at most 8 bytes the product stays within 2^31. For a
    // complex array nbytes counts one part only, which is why the same length serves both copies
    // below.
    if (v->nbytes != n * c->size)
      refuse(what, "an array whose data length does not match its size");
    MxPtr a = array_or_refuse(mxCreateNumericArray_700(dims.size(), dims.data(), c->mx,
                                                       v->isComplex ? mxCOMPLEX : mxREAL),
                              what);
    // An empty array leaves before the pointer test, since it may come with no data at all.
    if (n == 0) return a;
    if (!v->data) refuse(what, "an array without its data");
    const size_t bytes = n * c->size;
    if (v->isComplex) {
      const mat_complex_split_t* z = static_cast<const mat_complex_split_t*>(v->data);
      if (!z->Re || !z->Im) refuse(what, "a complex array without its data");
      std::memcpy(mxGetData(a.get()), z->Re, bytes);
      std::memcpy(mxGetImagData(a.get()), z->Im, bytes);
    } else {
      std::memcpy(mxGetData(a.get()), v->data, bytes);
    }
    return a;
  }
  if (v->isComplex) refuse(what, "a complex value of a non-numeric class");
  switch (v->class_type) {
    case MAT_C_CHAR: {
      size_t width;
      if (v->data_type == MAT_T_UINT16 || v->data_type == MAT_T_UTF16) width = 2;
      else if (v->data_type == MAT_T_UINT8 || v->data_type == MAT_T_INT8 ||
               v->data_type == MAT_T_UTF8)
        width = 1;
      else refuse(what, "text in an unknown encoding");
      // n counts characters, so this demands one storage unit for each. UTF-8 text with multi-byte
      // characters has more bytes than characters and fails here, or at the 0x7f test in the loop.
      if (static_cast<size_t>(v->data_size) != width || v->nbytes != n * width)
        refuse(what, "text whose length does not match its size (or is not plain ASCII)");
      if (n && !v->data) refuse(what, "text without its characters");
      MxPtr a = array_or_refuse(mxCreateCharArray_730(dims.size(), dims.data()), what);
      const size_t out = mxGetElementSize(a.get());
      unsigned char* dst = static_cast<unsigned char*>(mxGetData(a.get()));
      for (size_t i = 0; i < n; ++i) {
        const unsigned code = width == 2 ? static_cast<const uint16_t*>(v->data)[i]
                                         : static_cast<const uint8_t*>(v->data)[i];
        // In UTF-8 a byte above 0x7f is only a part of a character and has no code of its own. In
        // the other one-byte types it is taken as a code from 0 to 255.
        if (v->data_type == MAT_T_UTF8 && code > 0x7f) refuse(what, "text that is not plain ASCII");
        if (out == 1) {
          if (code > 0xff) refuse(what, "a character the host cannot hold");
          dst[i] = static_cast<unsigned char>(code);
        } else {
          const uint16_t c16 = static_cast<uint16_t>(code);
          std::memcpy(dst + i * out, &c16, sizeof c16);
        }
      }
      return a;
    }
    case MAT_C_STRUCT: {
      const unsigned nfields = matio().VarGetNumberOfFields(const_cast<matvar_t*>(v));
      // Bounds the pairwise name comparison below to about 8.4 million steps, and keeps n *
      // nfields * sizeof(matvar_t*) within 2^43 for 8-byte pointers.
      if (nfields > 4096) refuse(what, "a struct with too many fields");
      char* const* names = matio().VarGetStructFieldnames(v);
      if (nfields && !names) refuse(what, "a struct without its field names");
      std::vector<const char*> fields(nfields);
      for (unsigned f = 0; f < nfields; ++f) {
        if (!valid_field_name(names[f])) refuse(what, "a struct with an invalid field name");
        for (unsigned g = 0; g < f; ++g)
          if (std::strcmp(names[g], names[f]) == 0)
            refuse(what, "a struct with a repeated field name");
        fields[f] = names[f];
      }
      // The data is a table of pointers, one per field of each element. A 1x2 struct with 3 fields
      // needs 6 of them, 48 bytes where a pointer has 8.
      if (n != 0 && nfields != 0 && (!v->data || v->nbytes != n * nfields * sizeof(matvar_t*)))
        refuse(what, "a struct whose fields are missing");
      MxPtr a = array_or_refuse(
          mxCreateStructArray_700(dims.size(), dims.data(), static_cast<int>(nfields),
                                  nfields ? fields.data() : nullptr),
          what);
      matvar_t* const* items = static_cast<matvar_t* const*>(v->data);
      for (size_t i = 0; i < n; ++i)
        for (unsigned f = 0; f < nfields; ++f) {
          // Builds a place such as s.a, or s(2).a when there are several elements, counting from 1
          // as MATLAB does.
          std::string where = what + "." + fields[f];
          if (n > 1) where = what + "(" + std::to_string(i + 1) + ")." + fields[f];
          // All fields of one element lie together: with 3 fields, element 1 and field 2 is entry
          // 5. A null entry is refused by the call itself. The item stays owned here until the
          // struct takes it over below.
          MxPtr item = array_from_matvar(items[i * nfields + f], where, depth + 1, budget);
          mxSetFieldByNumber_700(a.get(), i, static_cast<int>(f), item.release());
        }
      return a;
    }
    case MAT_C_CELL: {
      // mxCreateCellMatrix_700 takes just rows and columns, so a higher rank would lose
      // dimensions.
      if (v->rank != 2) refuse(what, "a cell array of more than two dimensions");
      if (n && (!v->data || v->nbytes != n * sizeof(matvar_t*)))
        refuse(what, "a cell array whose cells are missing");
      MxPtr a = array_or_refuse(mxCreateCellMatrix_700(v->dims[0], v->dims[1]), what);
      matvar_t* const* items = static_cast<matvar_t* const*>(v->data);
      for (size_t i = 0; i < n; ++i) {
        MxPtr item = array_from_matvar(items[i], what + "{" + std::to_string(i + 1) + "}",
                                       depth + 1, budget);
        mxSetCell_700(a.get(), i, item.release());
      }
      return a;
    }
    default:
      refuse(what, "a value of a class that cannot be loaded");
  }
}

// ---------------------------------------------------------------------------
// A digest of a matio variable as written and as read back: its class,
// flags, sizes, field names and element values (text by character code,
// whatever width the file stores it in), mixed a 64-bit word at a time
// (FNV-1a's step on words, each product's high half folded into its low
// half, so that every bit of a word reaches every bit of the digest). A word
// at a time, not a byte: the trace's data is most of a MAT file, and a
// byte-wise hash over it, written and read back, was most of its writing time.
class VarDigest {
 public:
  uint64_t value() const { return hash_; }
  void add(const matvar_t* v, int depth) {
    if (!v || depth > kMaxDepth) {
      // A null item still feeds a word, so a cell or field that goes missing changes the digest.
      word(~0ull);
      return;
    }
    // The storage type is left out on purpose of the words mixed in, as text may come back from
    // the file in another one.
    word(static_cast<uint64_t>(v->class_type));
    word((v->isComplex ? 1u : 0u) | (v->isLogical ? 2u : 0u));
    word(static_cast<uint64_t>(v->rank));
    size_t n = 1;
    for (int i = 0; i < v->rank; ++i) {
      word(v->dims[i]);
      n *= v->dims[i];
    }
    if (v->class_type == MAT_C_STRUCT) {
      const unsigned nfields = matio().VarGetNumberOfFields(const_cast<matvar_t*>(v));
      char* const* names = matio().VarGetStructFieldnames(v);
      word(nfields);
      for (unsigned f = 0; f < nfields; ++f) text(names ? names[f] : nullptr);
      matvar_t* const* items = static_cast<matvar_t* const*>(v->data);
      // Taken from the byte length, which for a struct covers elements times fields, so one loop
      // visits every value.
      const size_t count = items ? v->nbytes / sizeof(matvar_t*) : 0;
      word(count);
      for (size_t i = 0; i < count; ++i) add(items[i], depth + 1);
      return;
    }
    if (v->class_type == MAT_C_CELL) {
      matvar_t* const* items = static_cast<matvar_t* const*>(v->data);
      const size_t count = items ? v->nbytes / sizeof(matvar_t*) : 0;
      word(count);
      for (size_t i = 0; i < count; ++i) add(items[i], depth + 1);
      return;
    }
    if (n == 0 || !v->data) {
      word(0);
      return;
    }
    if (v->class_type == MAT_C_CHAR) {
      // The letter A feeds 65 whether it is held as one byte or as two, so a change of width
      // leaves the digest alone.
      for (size_t i = 0; i < n; ++i)
        word(v->data_size == 2 ? static_cast<const uint16_t*>(v->data)[i]
                               : static_cast<const uint8_t*>(v->data)[i]);
      return;
    }
    word(v->nbytes);
    if (v->isComplex) {
      const mat_complex_split_t* z = static_cast<const mat_complex_split_t*>(v->data);
      bytes(z->Re, v->nbytes);
      bytes(z->Im, v->nbytes);
    } else {
      bytes(v->data, v->nbytes);
    }
  }
  void text(const char* t) {
    const size_t n = t ? std::strlen(t) : 0;
    // The length goes first so that neighbouring names cannot run together: "ab", "c" and "a",
    // "bc" give different sequences of words.
    word(n);
    bytes(t, n);
  }

 private:
  void bytes(const void* p, size_t n) {
    const unsigned char* c = static_cast<const unsigned char*>(p);
    for (; n >= sizeof(uint64_t); n -= sizeof(uint64_t), c += sizeof(uint64_t)) {
      uint64_t w;
      // Copied rather than read through a cast pointer, because the data need not be aligned for
      // 64-bit reads.
      std::memcpy(&w, c, sizeof w);
      word(w);
    }
    if (n > 0) {
      uint64_t tail = 0;
      std::memcpy(&tail, c, n);
      // The 1 to 7 bytes left over are padded with zeros, so their number is mixed into the top
      // byte. Without it, "ab" and "ab" followed by a zero byte would feed the same word.
      word(tail ^ (static_cast<uint64_t>(n) << 56));
    }
  }
  void word(uint64_t w) {
    hash_ = (hash_ ^ w) * 1099511628211ull;
    hash_ ^= hash_ >> 32;
  }
  uint64_t hash_ = 14695981039346656037ull;
};

uint64_t digest_of(const matvar_t* v) {
  VarDigest d;
  d.add(v, 0);
  return d.value();
}

}  // namespace

MatVarPtr to_matvar(const char* name, const mxArray* value) {
  return matvar_from_array(name, value, 0);
}

MxPtr from_matvar(const matvar_t* var, const std::string& what) {
  // Each top-level variable starts with a fresh budget; the limit does not add up over a whole
  // file.
  Budget budget;
  return array_from_matvar(var, what, 0, &budget);
}

MatVarPtr mat_double_matrix(const char* name, size_t rows, size_t cols, const double* data) {
  size_t dims[2] = {rows, cols};
  return matvar_or_throw(
      matio().VarCreate(name, MAT_C_DOUBLE, MAT_T_DOUBLE, 2, dims,
                        rows * cols != 0 ? const_cast<double*>(data) : nullptr, 0),
      name);
}

MatVarPtr mat_double_scalar(const char* name, double value) {
  // The address of a parameter is enough, since matio copies the number before the call returns.
  return mat_double_matrix(name, 1, 1, &value);
}

MatVarPtr mat_text(const char* name, const std::string& text) {
  // An empty text becomes 0x0, not 1x0; mat_text_of accepts that shape back as an empty string.
  size_t dims[2] = {text.empty() ? 0u : 1u, text.size()};
  return matvar_or_throw(
      matio().VarCreate(name, MAT_C_CHAR, MAT_T_UINT8, 2, dims,
                        text.empty() ? nullptr : const_cast<char*>(text.data()), 0),
      name);
}

const double* mat_doubles(const matvar_t* v, size_t rows, size_t cols, const std::string& what) {
  if (!v) refuse(what, "missing");
  if (v->class_type != MAT_C_DOUBLE || v->isComplex || v->isLogical ||
      v->data_type != MAT_T_DOUBLE || v->data_size != 8)
    refuse(what, "not a real double array");
  if (v->rank != 2 || !v->dims || v->dims[0] != rows || v->dims[1] != cols)
    refuse(what, "not a " + std::to_string(rows) + "x" + std::to_string(cols) + " array");
  if (v->nbytes != rows * cols * 8 || (rows * cols != 0 && !v->data)) refuse(what, "damaged data");
  // Points into v, column by column, and is valid only as long as the caller keeps the variable
  // alive.
  return static_cast<const double*>(v->data);
}

std::string mat_text_of(const matvar_t* v, const std::string& what) {
  if (!v) refuse(what, "missing");
  if (v->class_type != MAT_C_CHAR || v->rank != 2 || !v->dims) refuse(what, "not a text");
  const size_t n = v->dims[0] * v->dims[1];
  if (n && v->dims[0] != 1) refuse(what, "not a one-line text");
  if (n > 4096) refuse(what, "a text too long");
  Budget budget;
  // The general conversion checks encoding and length, so the loop below only has to deal with the
  // host's one- or two-byte characters.
  MxPtr a = array_from_matvar(v, what, 0, &budget);
  std::string text;
  const size_t size = mxGetElementSize(a.get());
  const unsigned char* p = static_cast<const unsigned char*>(mxGetData(a.get()));
  for (size_t i = 0; i < n; ++i) {
    unsigned code = p[i * size];
    if (size == 2) {
      uint16_t c16;
      std::memcpy(&c16, p + i * size, sizeof c16);
      code = c16;
    }
    // Zero is refused too, so the resulting string has no embedded terminator.
    if (code == 0 || code > 0x7f) refuse(what, "not a plain ASCII text");
    text.push_back(static_cast<char>(code));
  }
  return text;
}

// ---------------------------------------------------------------------------

MatWriter::MatWriter(const std::string& path) : file_(path) {
  std::string why;
  if (!matio_functions(&why)) file_.fail(why);
  silence_matio();
  // matio opens the file by its path, so the stream is closed first. It works on the temporary
  // path; the final name is touched only by the rename in commit().
  file_.close_stream();
  mat_ = matio().CreateVer(file_.temp_path().c_str(), nullptr, MAT_FT_MAT5);
  if (!mat_) file_.fail("libmatio cannot create the file");
}

MatWriter::~MatWriter() {
  // Still open only when finish() did not get as far as closing it. This body runs before file_ is
  // destroyed, so matio lets go of the file first.
  if (mat_) matio().Close(mat_);
}

void MatWriter::write(MatVarPtr var) {
  if (!mat_) file_.fail("the file is already closed");
  const std::string name = var->name ? var->name : "";
  // Taken before the write, from the variable as the caller built it. The variable is freed on
  // return; its name and digest are all that stay for read_back().
  const uint64_t digest = digest_of(var.get());
  if (matio().VarWrite(mat_, var.get(), MAT_COMPRESSION_NONE) != 0)
    file_.fail("libmatio cannot write the variable " + name);
  written_.push_back({name, digest});
}

void MatWriter::read_back() {
  platform::MappedFile bytes;
  if (!bytes.open(file_.temp_path())) file_.fail_with_errno(errno);
  std::string why;
  // Runs before matio opens the file, because matio relies on the sizes stated in it.
  if (!check_mat_file(bytes.data(), bytes.size(), &why))
    file_.fail("the written file is incomplete or damaged (" + why + ")");
  mat_t* mat = matio().Open(file_.temp_path().c_str(), MAT_ACC_RDONLY);
  if (!mat) file_.fail("the written file cannot be read back");
  std::string problem;
  size_t index = 0;
  // One variable in memory at a time.
  while (problem.empty()) {
    MatVarPtr var(matio().VarReadNext(mat));
    if (!var) break;
    if (index >= written_.size()) {
      problem = "it holds more variables than were written";
      break;
    }
    // Variables are expected in the order they were written, so position decides which entry is
    // compared, and name and digest must both match.
    const Written& w = written_[index++];
    if (!var->name || w.name != var->name || digest_of(var.get()) != w.digest)
      problem = "the variable " + w.name + " reads back other than it was written";
  }
  matio().Close(mat);
  // VarReadNext gives null at the end and also when it cannot read on, so only the count tells the
  // two apart. With 3 written and 2 read, index is 2 and names the third.
  if (problem.empty() && index < written_.size())
    problem = "the variable " + written_[index].name + " is missing";
  if (!problem.empty()) file_.fail("the written file is incomplete (" + problem + ")");
}

void MatWriter::finish() {
  if (mat_) {
    const int rc = matio().Close(mat_);
    // Cleared before the result is looked at, so that the destructor cannot close the handle a
    // second time when fail() throws. It also makes a repeated finish() skip the closing and
    // reading back.
    mat_ = nullptr;
    if (rc != 0) file_.fail("libmatio cannot finish the file");
    read_back();
  }
  file_.finish();
}

void MatWriter::commit() {
  finish();
  file_.rename_into_place();
}

MatReader::MatReader(const std::string& path) : path_(path) {
  // libmatio trusts the sizes a file states: only a file whose structure
  // holds together is handed to it.
  std::string why;
  if (!check_mat_file(path, &why)) {
    // A file that cannot be opened is not a question of its contents.
    if (why.rfind(kMatFileUnreadable, 0) == 0) throw Error(Error::kInput, path + ": " + why);
    throw Error(Error::kInput, path + ": not a readable MAT file (" + why + ")");
  }
  std::string unloadable;
  // An I/O error rather than an input error: the file passed its check, and it is the library that
  // is lacking.
  if (!matio_functions(&unloadable)) throw Error(Error::kIo, path + ": " + unloadable);
  silence_matio();
  mat_ = matio().Open(path.c_str(), MAT_ACC_RDONLY);
  if (!mat_) throw Error(Error::kInput, path + ": not a readable MAT file");
  if (matio().GetVersion(mat_) != MAT_FT_MAT5) {
    // Closed by hand because a constructor that throws never gets its destructor run.
    matio().Close(mat_);
    mat_ = nullptr;
    throw Error(Error::kInput, path + ": not a MAT file of level 5");
  }
}

MatReader::~MatReader() {
  if (mat_) matio().Close(mat_);
}

// The caller owns the result. Null passes through, and mat_doubles, mat_text_of and from_matvar
// each turn it into an error naming the variable.
MatVarPtr MatReader::read(const char* name) { return MatVarPtr(matio().VarRead(mat_, name)); }

MatLibraryPreload::MatLibraryPreload()
    : worker_(platform::start_worker([] {
        // Quieting matio's log also sets libhdf5 up, another millisecond. A
        // failure to load is the first reader's or writer's to report.
        std::string why;
        if (matio_functions(&why)) silence_matio();
      })) {}

// A std::thread destroyed while still joinable ends the program, so the wait is needed even if no
// MAT file was used after all.
MatLibraryPreload::~MatLibraryPreload() { worker_.join(); }

}  // namespace sim
