// The code-generation work records of a block: their registration from the
// tools' description, the machine-parented data, the stack size, and the
// release of the names they keep.
#include <cstdint>
#include <cstring>

#include "host/runtime/mex.h"
#include "host/runtime/sfrt.h"
#include "model/shared/codegen_services.h"
#include "model/shared/number_conversion.h"
#include "model/shared/simulation_mode.h"

namespace {

constexpr char kTypeRegistrationFailed[] = "Failed to register type '%s' with Simulink.";
constexpr int kHostRequestTypeByName = 101;
constexpr int kHostRequestStackSize = 203;
constexpr int kTypeNameSize = 127;

struct BuiltinType {
  const char* name;
  int number;
};
constexpr BuiltinType kBuiltinTypes[] = {
    {"double", kTypeDouble},   {"single", kTypeSingle},
    {"int8", kTypeInt8},       {"uint8", kTypeUint8},
    {"int16", kTypeInt16},     {"uint16", kTypeUint16},
    {"int32", kTypeInt32},     {"uint32", kTypeUint32},
    {"boolean", kTypeBoolean}, {"vector_of_void_pointers", kTypeVectorOfVoidPointers},
};

// Names of the records are kept and read only where the record's identifier
// matters: in code generation and external mode.
bool naming_mode(SimBlock* block) {
  return block_generates_code(block) || block_in_external_mode(block);
}

int builtin_type_number(const char* name) {
  for (const BuiltinType& type : kBuiltinTypes) {
    if (std::strcmp(type.name, name) == 0) return type.number;
  }
  return -1;
}

// Scalar of field `name` of element i; 0 when the field is missing.
double field_scalar(const mxArray* description, std::size_t i, const char* name) {
  const mxArray* field = mxGetField_700(description, i, name);
  return field == nullptr ? 0.0 : mxGetScalar(field);
}
int field_int(const mxArray* description, std::size_t i, const char* name) {
  return truncated_int(field_scalar(description, i, name));
}

int record_width(const mxArray* description, std::size_t i) {
  const mxArray* size = mxGetField_700(description, i, "size");
  if (size == nullptr) return 1;
  // The product is formed in double so that absurd sizes saturate instead of overflowing.
  double width = 1.0;
  const std::size_t n = mxGetNumberOfElements(size);
  for (std::size_t k = 0; k < n; ++k) width *= truncated_int(numeric_element(size, k));
  return truncated_int(width);
}

// The host's number for a type not built in: by host request 101, then by the
// host's look-up, and last by registering it. Negative when that failed.
int host_type_number(SimBlock* block, const mxArray* description, std::size_t i, const char* name,
                     bool naming) {
  int id = -1;
  if (ssHasHostRequest(block)) {
    id = ssCallHostRequest(block, kHostRequestTypeByName, 0, const_cast<char*>(name));
  }
  if (id < 0) id = ssGetDataTypeId(block, name);
  if (id < 0) {
    id = ssRegisterDataType(block, name);
    if (id >= 0 && naming) ssSetDataTypeSize(block, id, field_int(description, i, "typeSize"));
  }
  return id;
}

// Sets every work record; gives false, with the type name in `failed_type`,
// when a type could not be registered (records after it are left unset).
bool set_work_records(SimBlock* block, const mxArray* description,
                      char (&failed_type)[kTypeNameSize]) {
  const std::size_t count = mxGetNumberOfElements(description);
  if (count == 0) return true;
  ssSetNumDWork(block, static_cast<int>(count));  // where the host offers it
  const bool naming = naming_mode(block);
  for (std::size_t i = 0; i < count; ++i) {
    const int record = static_cast<int>(i);
    ssSetDWorkWidth(block, record, record_width(description, i));
    if (naming && field_int(description, i, "extModeUpload") != 0) {
      ssSetDWorkExtModeUpload(block, record, true);
    }

    char type_name[kTypeNameSize] = "";
    const mxArray* type_field = mxGetField_700(description, i, "type");
    if (type_field != nullptr) mxGetString_730(type_field, type_name, sizeof type_name);
    type_name[kTypeNameSize - 1] = '\0';
    int type = builtin_type_number(type_name);
    if (type < 0) {
      if (std::strcmp(type_name, "fixpt") == 0) {
        type = ssRegisterDataTypeFxpFSlopeFixExpBias(
            block, field_int(description, i, "isSigned"), field_int(description, i, "wordLength"),
            field_scalar(description, i, "slope"), field_int(description, i, "exponent"),
            field_scalar(description, i, "bias"), 0);
      } else {
        type = host_type_number(block, description, i, type_name, naming);
      }
      if (type < 0) {
        std::memcpy(failed_type, type_name, sizeof type_name);
        return false;
      }
      // Only records of built-in types may be uploaded in external mode.
      ssSetDWorkExtModeUpload(block, record, false);
    }
    ssSetDWorkDataType(block, record, type);
    ssSetDWorkComplexSignal(block, record, field_int(description, i, "isComplex") != 0);

    if (naming) {
      // A later set-up (the host may send method 111 again) replaces the name
      // an earlier one kept, which only this library can free.
      char* kept = ssGetDWorkName(block, record);
      if (kept != nullptr) {
        ssSetDWorkName(block, record, nullptr);
        mxFree(kept);
      }
      const mxArray* var_name = mxGetField_700(description, i, "varName");
      char* name = var_name == nullptr ? nullptr : mxArrayToString(var_name);
      if (name != nullptr) {
        mexMakeMemoryPersistent(name);
        ssSetDWorkName(block, record, name);
        // A host without the record does not keep it.
        if (ssGetDWorkName(block, record) != name) mxFree(name);
      }
      ssSetDWorkMustResolveToSignalObject(block, record,
                                          field_int(description, i, "resolveToSignalObject") != 0);
      const int bit_width = field_int(description, i, "bitWidth");
      if (bit_width > 0) ssSetDWorkBitFieldWidth(block, record, bit_width);
    }
  }
  return true;
}

}  // namespace

void rtw_set_work_records(SimBlock* block, const mxArray* description) {
  char failed_type[kTypeNameSize];
  if (!set_work_records(block, description, failed_type)) {
    sfrt_raise_error(kTypeRegistrationFailed, failed_type);
  }
}

mxArray* make_block_pointer_struct(SimBlock* block) {
  const char* fields[] = {"ptr"};
  mxArray* s = mxCreateStructMatrix_730(1, 1, 1, fields);
  mxArray* words = mxCreateNumericMatrix_730(2, 1, mxUINT32_CLASS, mxREAL);
  const uint64_t address = reinterpret_cast<uintptr_t>(block);
  uint32_t* data = static_cast<uint32_t*>(mxGetData(words));
  data[0] = static_cast<uint32_t>(address);  // low word first
  data[1] = static_cast<uint32_t>(address >> 32);
  mxSetField_730(s, 0, "ptr", words);
  return s;
}

void rtw_register_work_records(SimBlock* block, const char* specialization, mxArray* info,
                               int chart_number) {
  mxArray* dwork_info =
      rtw_info_array_property(block, specialization, info, chart_number, "dworkInfo");
  if (dwork_info != nullptr) {
    char failed_type[kTypeNameSize];
    const bool set = set_work_records(block, dwork_info, failed_type);
    mxDestroyArray(dwork_info);
    if (!set) sfrt_raise_error(kTypeRegistrationFailed, failed_type);
  }

  mxArray* machine_data = rtw_info_array_property(nullptr, nullptr, info, 0, "machineDataVarInfo");
  // No answer is passed on as an empty matrix: MATLAB functions get no null arguments.
  mxArray* args[3] = {
      mxCreateString("RegisterMachineParentedDataDwork"), make_block_pointer_struct(block),
      machine_data != nullptr ? machine_data : mxCreateDoubleMatrix_730(0, 0, mxREAL)};
  sfrt_call_matlab(0, nullptr, 3, args, "sf");  // a failure here is of no consequence
  for (mxArray* arg : args) mxDestroyArray(arg);

  if (naming_mode(block)) {
    mxArray* stack =
        rtw_info_array_property(block, specialization, info, chart_number, "requiredStackSize");
    if (stack != nullptr) {
      const int size = truncated_int(mxGetScalar(stack));
      mxDestroyArray(stack);
      if (ssHasHostRequest(block)) ssCallHostRequest(block, kHostRequestStackSize, size, nullptr);
    }
  }
}

void rtw_release_work_records(SimBlock* block) {
  if (!naming_mode(block)) return;
  const int count = ssGetNumDWork(block);
  for (int i = 0; i < count; ++i) {
    char* name = ssGetDWorkName(block, i);
    if (name == nullptr) continue;
    mxFree(name);
    ssSetDWorkName(block, i, nullptr);
  }
}
