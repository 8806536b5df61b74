// The host's per-block record and the operations the model library performs on it.
//
// One SimBlock per block instance (block_record.h), created and owned by the
// host (engine_calls.h).
// The model library sees it only through these functions.
#pragma once

#include "host/runtime/host_api.h"

#include <cstdint>

#include "host/runtime/mx.h"

struct SimBlock;

// Host method codes of the run-time methods.
enum SimMethodCode : int {
  kMethodInitializeSampleTimes = 101,
  kMethodInitializeConditions = 102,
  kMethodOutputs = 104,
  kMethodDerivatives = 106,
  kMethodTerminate = 107,
  // A run-time method whose name on the host we do not know, so its number
  // is the only name it has (here, in the chart method table's slot and in
  // the library's messages, "host method 108"). All we know is how the
  // library answers it: trapped, refused before the block is started, then
  // by the chart's optional instance slot, which no chart fills.
  kMethodHost108 = 108,
  kMethodSetWorkWidths = 111,
  kMethodStart = 117,
  kMethodProcessParameters = 118,
  kMethodRTW = 119,
  kMethodExtModeExec = 134,
  kMethodEnable = 139,
  kMethodDisable = 140,
  kMethodGetSimState = 144,
  kMethodSetSimState = 145,
};

// Callback shapes stored in the method slots.
typedef void (*SimBlockMethod)(SimBlock* block);
typedef void (*SimOutputsMethod)(SimBlock* block, int task);
typedef mxArray* (*SimGetStateMethod)(SimBlock* block);
typedef void (*SimSetStateMethod)(SimBlock* block, const mxArray* value);

// Flags-word bit the host sets when the block saves its own simulation state
// (methods 144 and 145 then reach the library).
constexpr uint32_t kSimFlagSavesOwnSimState = 1u << 24;

// Data-type numbers of the host's built-in types.
enum SimBuiltinType : int {
  kTypeDouble = 0,
  kTypeSingle = 1,
  kTypeInt8 = 2,
  kTypeUint8 = 3,
  kTypeInt16 = 4,
  kTypeUint16 = 5,
  kTypeInt32 = 6,
  kTypeUint32 = 7,
  kTypeBoolean = 8,
  kTypeVectorOfVoidPointers = 11,
};

VARNHOLT_HOST_API_BEGIN
extern "C" {

// The block carried in the second result slot of a host run-time call (null
// when the array is not a block array).
SimBlock* ssBlockFromArray(const mxArray* a);

// --- identity ---
const char* ssGetPath(SimBlock* b);  // "Varnholt/Chart1"
// --- user data: the block's chart method table, null outside start..terminate ---
void* ssGetUserData(SimBlock* b);
void ssSetUserData(SimBlock* b, void* p);

// --- error status: stored on the root record; the text is copied by the host ---
void ssSetErrorStatus(SimBlock* b, const char* text);
const char* ssGetErrorStatus(SimBlock* b);  // null when none

// --- mode and time ---
int ssGetSimMode(SimBlock* b);      // 0 normal, 2 code generation, 3 external mode
int ssGetCodeGenKind(SimBlock* b);  // meaningful in mode 2; kinds 1, 3, 4 generate code
double ssGetSampleTime(SimBlock* b, int index);  // index 0: first sample time
bool ssIsMajorTimeStep(SimBlock* b);
double ssGetT(SimBlock* b);
double ssGetTimeOfLastOutput(SimBlock* b);

// --- option, flags, root status and checksum words ---
uint32_t ssGetOptions(SimBlock* b);
void ssSetOptions(SimBlock* b, uint32_t options);
uint32_t ssGetFlags(SimBlock* b);
void ssSetFlags(SimBlock* b, uint32_t flags);
uint32_t ssGetRootStatusFlags(SimBlock* b);
void ssSetChecksumVal(SimBlock* b, int index, uint32_t value);

// --- method slots (one per method code; null = empty) ---
void ssSetMethod(SimBlock* b, int code, void (*fn)());
void (*ssGetMethod(SimBlock* b, int code))();

// --- host requests; skipped by the library when the host offers no entry ---
bool ssHasHostRequest(SimBlock* b);
int ssCallHostRequest(SimBlock* b, int code, int value, void* ptr);
bool ssHasExtension(SimBlock* b);      // the optional extension entry of the record
double ssGetBlockHandle(SimBlock* b);  // host request 21

// --- ports (doubles) ---
const double* ssGetInputPortSignal(SimBlock* b, int port);
double* ssGetOutputPortSignal(SimBlock* b, int port);
int ssGetInputPortWidth(SimBlock* b, int port);
int ssGetOutputPortWidth(SimBlock* b, int port);
uint32_t ssGetInputPortAttributes(SimBlock* b, int port);
void ssSetInputPortAttributes(SimBlock* b, int port, uint32_t word);
void ssSetInputPortExpressionable(SimBlock* b, int port, bool on);
void ssSetOutputPortReusable(SimBlock* b, int port, bool on);

// --- dialog parameters ---
int ssGetNumSFcnParams(SimBlock* b);
uint32_t ssGetSFcnParamAttributes(SimBlock* b, int index);

// --- work records (code generation) ---
bool ssSetNumDWork(SimBlock* b, int n);  // false when the host offers no such operation
int ssGetNumDWork(SimBlock* b);
void ssSetDWorkWidth(SimBlock* b, int i, int width);
void ssSetDWorkDataType(SimBlock* b, int i, int type);
void ssSetDWorkComplexSignal(SimBlock* b, int i, bool on);
void ssSetDWorkExtModeUpload(SimBlock* b, int i, bool on);
void ssSetDWorkName(SimBlock* b, int i, char* name);  // persistent text, freed by the library
char* ssGetDWorkName(SimBlock* b, int i);
void ssSetDWorkMustResolveToSignalObject(SimBlock* b, int i, bool on);
void ssSetDWorkBitFieldWidth(SimBlock* b, int i, int width);
int ssGetDataTypeId(SimBlock* b, const char* name);     // -1 when unknown
int ssRegisterDataType(SimBlock* b, const char* name);  // -1 on failure
bool ssSetDataTypeSize(SimBlock* b, int id, int size);
int ssRegisterDataTypeFxpFSlopeFixExpBias(SimBlock* b, int is_signed, int word_length, double slope,
                                          int exponent, double bias, int obey_data_type_override);

// --- code-generation record ---
bool ssWriteRTWNameValuePair(SimBlock* b, int kind, const char* name, const char* value);

}  // extern "C"
VARNHOLT_HOST_API_END
