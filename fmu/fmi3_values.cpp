// The fmi3Get*/fmi3Set* entries: Float64 and Boolean over the variable table,
// an array's elements in row-major order; every other type is one the FMU
// has no variables of.
#include <string>
#include <vector>

#include "fmu/fmi3_face.h"

using fmu::Call;
using fmu::Component;
using fmu::run_entry3;

namespace fmu {

// Turns 3.0 references, where one reference names a whole array, into the list of scalar
// references the core works with. Order and duplicates are kept: a variable named twice takes up
// two places in the value array. No references with an nValues of 0 gives an empty list, which is
// accepted.
std::vector<fmi2ValueReference> element_refs(const fmi3ValueReference refs[], size_t n_refs,
                                             size_t n_values) {
  // A null list is fine when it is empty; otherwise it must be refused before the loop reads from
  // it.
  if (n_refs != 0 && !refs)
    throw Refusal("the value reference list is null for " + std::to_string(n_refs));
  std::vector<fmi2ValueReference> elements;
  for (size_t i = 0; i < n_refs; ++i) {
    // A count of 0 marks a reference that starts no variable, which includes one that points
    // inside an array.
    const ArrayVariable a = array_variable(refs[i]);
    if (a.count == 0)
      throw Refusal("value reference " + std::to_string(refs[i]) +
                    " is no variable's (an array's value reference is that of its first element)");
    // The elements have consecutive scalar references: a first reference of 10 and a count of 3
    // would add 10, 11 and 12.
    for (unsigned k = 0; k < a.count; ++k) elements.push_back(a.ref + k);
  }
  // Checked before the core touches the caller's values, since the core is given only the expanded
  // count. One scalar and one array of three need an nValues of 4; passing 2, the number of
  // references, is refused.
  if (elements.size() != n_values)
    throw Refusal("nValues is " + std::to_string(n_values) + ", but the variables have " +
                  std::to_string(elements.size()) + " elements");
  return elements;
}

}  // namespace fmu

namespace {

// The values of a type the FMU has no variables of.
fmi3Status absent(fmi3Instance c, Call call, const fmi3ValueReference vr[], size_t nvr,
                  const char* type) {
  // The value arrays are not handed on, so they are neither read nor written, whatever nValues
  // says.
  return run_entry3(c, call, [&](Component&) { fmu::refuse_values_of_absent_type(vr, nvr, type); });
}

}  // namespace

extern "C" {

fmi3Status fmi3GetFloat64(fmi3Instance c, const fmi3ValueReference vr[], size_t nvr,
                          fmi3Float64 values[], size_t nValues) {
  return run_entry3(c, Call::kGetReal, [&](Component& x) {
    const std::vector<fmi2ValueReference> refs = fmu::element_refs(vr, nvr, nValues);
    // 3.0's Float64 and 2.0's Real are both double, so the caller's array is used directly,
    // without a buffer.
    x.instance->get_real(refs.data(), refs.size(), values);
  });
}

fmi3Status fmi3SetFloat64(fmi3Instance c, const fmi3ValueReference vr[], size_t nvr,
                          const fmi3Float64 values[], size_t nValues) {
  return run_entry3(c, Call::kSetReal, [&](Component& x) {
    const std::vector<fmi2ValueReference> refs = fmu::element_refs(vr, nvr, nValues);
    x.instance->set_real(refs.data(), refs.size(), values);
  });
}

// Needs a buffer because fmi2Boolean is an int and fmi3Boolean a bool, so the arrays differ in
// element size.
fmi3Status fmi3GetBoolean(fmi3Instance c, const fmi3ValueReference vr[], size_t nvr,
                          fmi3Boolean values[], size_t nValues) {
  return run_entry3(c, Call::kGetBoolean, [&](Component& x) {
    const std::vector<fmi2ValueReference> refs = fmu::element_refs(vr, nvr, nValues);
    // Tested after the references, so a wrong reference is reported first; a null array is
    // accepted when there is nothing to read.
    if (!values && nValues != 0) throw fmu::Refusal("the value array is null");
    std::vector<fmi2Boolean> got(refs.size());
    x.instance->get_boolean(refs.data(), refs.size(), got.data());
    // Reached only after the whole read has succeeded, so a refusal leaves the caller's array
    // unchanged. Any value other than fmi2False counts as true.
    for (size_t i = 0; i < got.size(); ++i) values[i] = got[i] != fmi2False;
  });
}

fmi3Status fmi3SetBoolean(fmi3Instance c, const fmi3ValueReference vr[], size_t nvr,
                          const fmi3Boolean values[], size_t nValues) {
  return run_entry3(c, Call::kSetBoolean, [&](Component& x) {
    const std::vector<fmi2ValueReference> refs = fmu::element_refs(vr, nvr, nValues);
    if (!values && nValues != 0) throw fmu::Refusal("the value array is null");
    std::vector<fmi2Boolean> set(refs.size());
    // The entire list is converted first, and the core then gets it in a single call.
    for (size_t i = 0; i < set.size(); ++i) set[i] = values[i] ? fmi2True : fmi2False;
    x.instance->set_boolean(refs.data(), refs.size(), set.data());
  });
}

// Defines a getter and a setter per type: Int8 gives fmi3GetInt8 and fmi3SetInt8, run as
// Call::kGetInt8 and Call::kSetInt8, with "Int8" as the type named in messages.
#define VARNHOLT_ABSENT(Name, T)                                                                 \
  fmi3Status fmi3Get##Name(fmi3Instance c, const fmi3ValueReference vr[], size_t nvr, T[],       \
                           size_t) {                                                             \
    return absent(c, Call::kGet##Name, vr, nvr, #Name);                                          \
  }                                                                                              \
  fmi3Status fmi3Set##Name(fmi3Instance c, const fmi3ValueReference vr[], size_t nvr, const T[], \
                           size_t) {                                                             \
    return absent(c, Call::kSet##Name, vr, nvr, #Name);                                          \
  }
// Only types whose Call has the same name fit the macro; Int32 and String go by other names in the
// core and are written out below.
VARNHOLT_ABSENT(Float32, fmi3Float32)
VARNHOLT_ABSENT(Int8, fmi3Int8)
VARNHOLT_ABSENT(UInt8, fmi3UInt8)
VARNHOLT_ABSENT(Int16, fmi3Int16)
VARNHOLT_ABSENT(UInt16, fmi3UInt16)
VARNHOLT_ABSENT(UInt32, fmi3UInt32)
VARNHOLT_ABSENT(Int64, fmi3Int64)
VARNHOLT_ABSENT(UInt64, fmi3UInt64)
#undef VARNHOLT_ABSENT

// The core's kGetInteger and kGetString rows are 3.0's Int32 and String.
fmi3Status fmi3GetInt32(fmi3Instance c, const fmi3ValueReference vr[], size_t nvr, fmi3Int32[],
                        size_t) {
  return absent(c, Call::kGetInteger, vr, nvr, "Int32");
}
fmi3Status fmi3SetInt32(fmi3Instance c, const fmi3ValueReference vr[], size_t nvr,
                        const fmi3Int32[], size_t) {
  return absent(c, Call::kSetInteger, vr, nvr, "Int32");
}
fmi3Status fmi3GetString(fmi3Instance c, const fmi3ValueReference vr[], size_t nvr, fmi3String[],
                         size_t) {
  return absent(c, Call::kGetString, vr, nvr, "String");
}
fmi3Status fmi3SetString(fmi3Instance c, const fmi3ValueReference vr[], size_t nvr,
                         const fmi3String[], size_t) {
  return absent(c, Call::kSetString, vr, nvr, "String");
}
// Written by hand because binary values come with an additional array of sizes, which the macro's
// signature has no place for.
fmi3Status fmi3GetBinary(fmi3Instance c, const fmi3ValueReference vr[], size_t nvr, size_t[],
                         fmi3Binary[], size_t) {
  return absent(c, Call::kGetBinary, vr, nvr, "Binary");
}
fmi3Status fmi3SetBinary(fmi3Instance c, const fmi3ValueReference vr[], size_t nvr, const size_t[],
                         const fmi3Binary[], size_t) {
  return absent(c, Call::kSetBinary, vr, nvr, "Binary");
}

}  // extern "C"
