// The block record: creation with the charts' defaults, the handle registry,
// and every accessor the model library uses on it.
#include <cstdio>
#include <cstring>
#include <map>

#include "host/runtime/block_record.h"
#include "host/runtime/engine_calls.h"
#include "host/runtime/host_half.h"
#include "host/runtime/mex.h"

namespace {

// Holds the host side of each block: make_block fills a SimBlock from a spec and enters it in a
// process-wide table of handles, and find_block_by_handle looks it up there. The table points at
// blocks without owning them; the unique_ptr that make_block returns does, and its deleter takes
// the block out of the table again. The C functions below read and write fields of that one
// record, with no state of their own. Bad port or record indices go through shared range helpers,
// so that getters answer null or 0 and setters do nothing.
std::map<double, SimBlock*>& handles() {
  static std::map<double, SimBlock*> table;
  return table;
}
// Counts blocks made and never goes down, so a default handle is not handed out twice: the third
// block made, if its spec has handle 0, gets 1003.
long g_block_counter = 0;

struct BuiltinType {
  const char* name;
  int number;
};
const BuiltinType kBuiltinTypes[] = {
    {"double", kTypeDouble},   {"single", kTypeSingle},
    {"int8", kTypeInt8},       {"uint8", kTypeUint8},
    {"int16", kTypeInt16},     {"uint16", kTypeUint16},
    {"int32", kTypeInt32},     {"uint32", kTypeUint32},
    {"boolean", kTypeBoolean}, {"vector_of_void_pointers", kTypeVectorOfVoidPointers},
};
// Lies above every built-in number (the highest is 11), so a registered type cannot collide with
// one.
constexpr int kFirstRegisteredType = 100;

constexpr int kRequestBlockHandle = 21;
// Request codes are a separate number space from the method codes: 101 here has nothing to do with
// kMethodInitializeSampleTimes.
constexpr int kRequestDataTypeByName = 101;
constexpr int kRequestExtensionByte = 197;

// Callers must test for >= 0, not for nonzero, because "double" is number 0.
int builtin_type(const char* name) {
  for (const BuiltinType& t : kBuiltinTypes) {
    if (std::strcmp(t.name, name) == 0) return t.number;
  }
  return -1;
}

// The registered types are keyed by name, so finding a number means scanning their values.
bool known_type(SimBlock* b, int id) {
  for (const BuiltinType& t : kBuiltinTypes) {
    if (t.number == id) return true;
  }
  for (const auto& entry : b->registered_types) {
    if (entry.second == id) return true;
  }
  return false;
}

void destroy_block(SimBlock* b) {
  if (b == nullptr) return;
  auto it = handles().find(b->handle);
  // Two blocks may be given the same handle, and then the later one holds the entry; comparing the
  // pointer keeps the earlier block's end from removing it.
  if (it != handles().end() && it->second == b) handles().erase(it);
  for (SimBlock::DWork& w : b->dwork) {
    mxFree(w.name);
    w.name = nullptr;
  }
  // These arrays must be released before the delete, which destroys the only fields that lead to
  // them here.
  host::half::release_host_array(b->block_array);  // the host's own arrays
  for (mxArray* a : b->method_arguments) host::half::release_host_array(a);
  delete b;
}

// A port of width 0 gives null just like a port out of range, since data() of an empty vector need
// not be null.
template <typename T>
T* port_signal(std::vector<std::vector<T>>& ports, int port) {
  if (port < 0 || static_cast<std::size_t>(port) >= ports.size() || ports[port].empty()) {
    return nullptr;
  }
  return ports[static_cast<std::size_t>(port)].data();
}

template <typename T>
int port_width(const std::vector<std::vector<T>>& ports, int port) {
  if (port < 0 || static_cast<std::size_t>(port) >= ports.size()) return 0;
  return static_cast<int>(ports[static_cast<std::size_t>(port)].size());
}

// The negative test comes first because the cast would turn -1 into a huge index.
template <typename T>
T* element(std::vector<T>& v, int i) {
  if (i < 0 || static_cast<std::size_t>(i) >= v.size()) return nullptr;
  return &v[static_cast<std::size_t>(i)];
}

}  // namespace

namespace host {

std::unique_ptr<SimBlock, void (*)(SimBlock*)> make_block(const BlockSpec& block_spec) {
  std::unique_ptr<SimBlock, void (*)(SimBlock*)> b(new SimBlock, destroy_block);
  ++g_block_counter;
  b->machine = block_spec.machine;
  b->chart = block_spec.chart;
  // Chart 3 without a path becomes "Varnholt/Chart3".
  b->path = block_spec.path.empty() ? "Varnholt/Chart" + std::to_string(block_spec.chart)
                                    : block_spec.path;
  b->handle =
      block_spec.handle != 0 ? block_spec.handle : 1000.0 + static_cast<double>(g_block_counter);
  b->sample_time = block_spec.sample_time;
  // A negative width still makes a port, of width 0, so later ports keep their numbers; cast
  // directly, -1 would ask for an enormous vector.
  for (int w : block_spec.input_widths)
    b->inputs.emplace_back(static_cast<std::size_t>(w < 0 ? 0 : w), 0.0);
  for (int w : block_spec.output_widths)
    b->outputs.emplace_back(static_cast<std::size_t>(w < 0 ? 0 : w), 0.0);
  b->input_attributes.assign(b->inputs.size(), 0);
  // -1 means not yet set; the setters write only 0 or 1, so the two cases stay distinguishable.
  b->input_expressionable.assign(b->inputs.size(), -1);
  b->output_reusable.assign(b->outputs.size(), -1);
  b->block_array = half::new_block_array(b.get());
  for (int i = 0; i < 3; ++i) b->method_arguments[i] = half::new_host_double_array(0, 0);
  b->method_arguments[3] = half::new_host_double_array(1, 1);
  // Assignment replaces an existing entry, so with equal handles the newest block is the one
  // found.
  handles()[b->handle] = b.get();
  return b;
}

SimBlock* find_block_by_handle(double handle) {
  auto it = handles().find(handle);
  return it == handles().end() ? nullptr : it->second;
}

}  // namespace host

extern "C" {

const char* ssGetPath(SimBlock* b) { return b->path.c_str(); }
void* ssGetUserData(SimBlock* b) { return b->user_data; }
void ssSetUserData(SimBlock* b, void* p) { b->user_data = p; }

void ssSetErrorStatus(SimBlock* b, const char* text) {
  b->error_status = text == nullptr ? "" : text;
  // The flag is kept apart from the text so that an empty message still counts as an error; only
  // null clears it.
  b->has_error_status = text != nullptr;
}
const char* ssGetErrorStatus(SimBlock* b) {
  return b->has_error_status ? b->error_status.c_str() : nullptr;
}

int ssGetSimMode(SimBlock* b) { return b->sim_mode; }
int ssGetCodeGenKind(SimBlock* b) { return b->codegen_kind; }
// The record holds one sample time; other indices read it too.
double ssGetSampleTime(SimBlock* b, int /*index*/) { return b->sample_time; }
bool ssIsMajorTimeStep(SimBlock* b) { return b->major_time_step; }
double ssGetT(SimBlock* b) { return b->t; }
double ssGetTimeOfLastOutput(SimBlock* b) { return b->time_of_last_output; }

uint32_t ssGetOptions(SimBlock* b) { return b->options; }
void ssSetOptions(SimBlock* b, uint32_t options) { b->options = options; }
uint32_t ssGetFlags(SimBlock* b) { return b->flags; }
void ssSetFlags(SimBlock* b, uint32_t flags) { b->flags = flags; }
uint32_t ssGetRootStatusFlags(SimBlock* b) { return b->root_status_flags; }
void ssSetChecksumVal(SimBlock* b, int index, uint32_t value) {
  if (index >= 0 && index < 4) b->checksum[index] = value;
}

// Null removes the entry, so the map holds only callable pointers. The real signature is lost in
// storage, and a caller must cast back to it before calling.
void ssSetMethod(SimBlock* b, int code, void (*fn)()) {
  if (fn == nullptr) {
    b->methods.erase(code);
  } else {
    b->methods[code] = fn;
  }
}
void (*ssGetMethod(SimBlock* b, int code))() {
  auto it = b->methods.find(code);
  return it == b->methods.end() ? nullptr : it->second;
}

bool ssHasHostRequest(SimBlock* b) { return b->has_host_request; }

// Every request is recorded. Request 21 writes the handle into the pointed
// double, 101 looks a data type up by the pointed name, 197 records the pointed
// byte; the others only answer 0.
int ssCallHostRequest(SimBlock* b, int code, int value, void* ptr) {
  SimBlock::Request r{code, value, ptr != nullptr, 0};
  // The pointer is read as a byte for this code only; for other codes the record notes just
  // whether it was null.
  if (code == kRequestExtensionByte && ptr != nullptr) {
    r.pointed_byte = *static_cast<const unsigned char*>(ptr);
  }
  // Recorded before it is answered, so a lookup that ends in -1 shows up as well.
  b->requests.push_back(r);
  if (code == kRequestBlockHandle && ptr != nullptr) {
    *static_cast<double*>(ptr) = b->handle;
  }
  if (code == kRequestDataTypeByName) {
    return ptr == nullptr ? -1 : ssGetDataTypeId(b, static_cast<const char*>(ptr));
  }
  return 0;
}

bool ssHasExtension(SimBlock* b) { return b->has_extension; }

// Goes through the request entry instead of reading the field, so each call adds one record to the
// requests.
double ssGetBlockHandle(SimBlock* b) {
  double handle = 0.0;
  ssCallHostRequest(b, kRequestBlockHandle, 0, &handle);
  return handle;
}

const double* ssGetInputPortSignal(SimBlock* b, int port) { return port_signal(b->inputs, port); }
double* ssGetOutputPortSignal(SimBlock* b, int port) { return port_signal(b->outputs, port); }
int ssGetInputPortWidth(SimBlock* b, int port) { return port_width(b->inputs, port); }
int ssGetOutputPortWidth(SimBlock* b, int port) { return port_width(b->outputs, port); }

// An answer of 0 can mean a missing port as well as a word that is 0.
uint32_t ssGetInputPortAttributes(SimBlock* b, int port) {
  uint32_t* w = element(b->input_attributes, port);
  return w == nullptr ? 0 : *w;
}
void ssSetInputPortAttributes(SimBlock* b, int port, uint32_t word) {
  if (uint32_t* w = element(b->input_attributes, port)) *w = word;
}
void ssSetInputPortExpressionable(SimBlock* b, int port, bool on) {
  if (int* w = element(b->input_expressionable, port)) *w = on ? 1 : 0;
}
void ssSetOutputPortReusable(SimBlock* b, int port, bool on) {
  if (int* w = element(b->output_reusable, port)) *w = on ? 1 : 0;
}

int ssGetNumSFcnParams(SimBlock* b) { return static_cast<int>(b->param_attributes.size()); }
uint32_t ssGetSFcnParamAttributes(SimBlock* b, int index) {
  uint32_t* w = element(b->param_attributes, index);
  return w == nullptr ? 0 : *w;
}

bool ssSetNumDWork(SimBlock* b, int n) {
  if (!b->offers_num_dwork || n < 0) return false;
  // Records about to be dropped give up their names first, as resize would lose the pointers:
  // going from 5 to 3 frees the names of 3 and 4.
  for (std::size_t i = static_cast<std::size_t>(n); i < b->dwork.size(); ++i) {
    mxFree(b->dwork[i].name);
  }
  b->dwork.resize(static_cast<std::size_t>(n));
  return true;
}
int ssGetNumDWork(SimBlock* b) { return static_cast<int>(b->dwork.size()); }
void ssSetDWorkWidth(SimBlock* b, int i, int width) {
  if (auto* w = element(b->dwork, i)) w->width = width;
}
void ssSetDWorkDataType(SimBlock* b, int i, int type) {
  if (auto* w = element(b->dwork, i)) w->type = type;
}
void ssSetDWorkComplexSignal(SimBlock* b, int i, bool on) {
  if (auto* w = element(b->dwork, i)) w->complex = on;
}
void ssSetDWorkExtModeUpload(SimBlock* b, int i, bool on) {
  if (auto* w = element(b->dwork, i)) w->ext_mode_upload = on;
}
// The record keeps the pointer; the library made the text persistent and frees
// it; what is left at the block's end is freed with the block.
void ssSetDWorkName(SimBlock* b, int i, char* name) {
  if (auto* w = element(b->dwork, i)) w->name = name;
}
char* ssGetDWorkName(SimBlock* b, int i) {
  auto* w = element(b->dwork, i);
  return w == nullptr ? nullptr : w->name;
}
void ssSetDWorkMustResolveToSignalObject(SimBlock* b, int i, bool on) {
  if (auto* w = element(b->dwork, i)) w->must_resolve = on;
}
void ssSetDWorkBitFieldWidth(SimBlock* b, int i, int width) {
  if (auto* w = element(b->dwork, i)) w->bit_field_width = width;
}

// Built-in names are tried first; registration refuses them, so the two sets never overlap.
int ssGetDataTypeId(SimBlock* b, const char* name) {
  if (name == nullptr) return -1;
  int builtin = builtin_type(name);
  if (builtin >= 0) return builtin;
  auto it = b->registered_types.find(name);
  return it == b->registered_types.end() ? -1 : it->second;
}

// Numbers from 100 up, in order of registration; registering a name again
// gives its number; a built-in or empty name is refused.
int ssRegisterDataType(SimBlock* b, const char* name) {
  if (name == nullptr || name[0] == '\0' || builtin_type(name) >= 0) return -1;
  auto it = b->registered_types.find(name);
  if (it != b->registered_types.end()) return it->second;
  // The count serves as the next number, which stays unique only while no entry is removed: the
  // first name gets 100, the second 101.
  int id = kFirstRegisteredType + static_cast<int>(b->registered_types.size());
  b->registered_types[name] = id;
  return id;
}

bool ssSetDataTypeSize(SimBlock* b, int id, int size) {
  // A type must be registered before its size can be set.
  if (size <= 0 || !known_type(b, id)) return false;
  b->data_type_sizes[id] = size;
  return true;
}

// A fixed-point type is registered under a name made of its parameters, so the
// same parameters give the same number.
int ssRegisterDataTypeFxpFSlopeFixExpBias(SimBlock* b, int is_signed, int word_length, double slope,
                                          int exponent, double bias, int obey_data_type_override) {
  // Written as a negation so that a NaN slope is refused too.
  if (word_length <= 0 || !(slope > 0)) return -1;
  char name[160];
  // 17 significant digits keep different doubles apart in the name. Signed, 16 bits, slope 1,
  // exponent -3, bias 0 and override 1 give "fixpt(1,16,1,-3,0,1)".
  std::snprintf(name, sizeof name, "fixpt(%d,%d,%.17g,%d,%.17g,%d)", is_signed != 0, word_length,
                slope, exponent, bias, obey_data_type_override);
  return ssRegisterDataType(b, name);
}

bool ssWriteRTWNameValuePair(SimBlock* b, int /*kind*/, const char* name, const char* value) {
  // Null becomes empty text, since a std::string cannot be built from a null pointer; repeated
  // names are kept, in call order.
  b->rtw_pairs.emplace_back(name == nullptr ? "" : name, value == nullptr ? "" : value);
  return true;
}

}  // extern "C"
