// Saving and restoring a chart block's simulation state: the raw cell array
// of its outputs and activity flag, its description, and the two conversions
// through MATLAB's "sfprivate".
//
// Every frame here may be left by a raise (sfrt_raise_error does not return),
// so none holds an object with a destructor; every array made here is
// destroyed before a raise.
#include "model/chart/metadata/sim_state.h"

#include <cstdint>
#include <cstdio>

#include "host/runtime/sfrt.h"
#include "model/chart/metadata/chart_metadata_values.h"
#include "model/shared/chart_instance.h"

namespace {

constexpr const char* kRawToHigh = "chart_simctx_raw2high";
constexpr const char* kHighToRaw = "chart_simctx_high2raw";
constexpr const char* kSfprivate = "sfprivate";
// Followed by MATLAB's own message when the call failed with one, so that a
// refused state value says what did not match.
constexpr const char* kRawToHighFailed =
    "Stateflow Internal Error: \nError calling 'chart_simctx_raw2high'.\n";
constexpr const char* kHighToRawFailed =
    "Stateflow Internal Error: \nError calling 'chart_simctx_high2raw'.\n";
constexpr const char* kNoInstance =
    "Stateflow Internal Error: \nThe block '%s' has no chart instance: its simulation state "
    "can be saved and restored only between start and terminate.\n";
constexpr const char* kBadRawState =
    "Stateflow Internal Error: \nThe raw simulation state is %s of %lu elements; a cell array "
    "of %d cells is expected.\n";

constexpr const char* kPortTooNarrow =
    "Stateflow Internal Error: \nOutput port %d of '%s' holds %d elements; '%s' needs %d.\n";

constexpr int kVarInfoElementsPerText = 10;
// "a cell array" or a class name ("function_handle" the longest), terminated.
constexpr int kClassTextSize = 24;
// Every array made for a raw cell is the runtime's element "y", as the
// debugger's read marshallers name theirs; the items' own names are the
// identifiers of the restore's imports.
constexpr const char* kCreatedElementName = "y";

int cell_count(const SimStateLayout& layout) { return layout.output_count + 1; }

// The first item whose output port cannot hold it (null when every port can).
const SimStateItem* item_without_port(const SimStateLayout& layout, SimBlock* block) {
  for (int i = 0; i < layout.output_count; ++i) {
    const SimStateItem& item = layout.outputs[i];
    if (ssGetOutputPortSignal(block, item.port) == nullptr ||
        ssGetOutputPortWidth(block, item.port) < item.element_count) {
      return &item;
    }
  }
  return nullptr;
}

[[noreturn]] void raise_port_too_narrow(const SimStateItem& item, SimBlock* block) {
  sfrt_raise_error(kPortTooNarrow, item.port, ssGetPath(block),
                   ssGetOutputPortWidth(block, item.port), item.name, item.element_count);
}

// An array of the item's value: a double scalar, or a column of its elements.
mxArray* item_value(const SimStateItem& item, const double* value) {
  if (item.element_count == 1) {
    return sfrt_mex_create(kCreatedElementName, value, kSfrtDouble, 0, 0, 0, 0);
  }
  return sfrt_mex_create(kCreatedElementName, value, kSfrtDouble, 0, 1, 0, 1, item.element_count);
}

// One cell's import, run under a trap of its own so that the restore can
// destroy its arrays before the import's error goes on.
struct ImportRequest {
  const char* identifier;
  const mxArray* cell;
  void* destination;
  int type;
  int element_count;
};

void run_import(const ImportRequest* request) {
  const ImportRequest& r = *request;
  if (r.element_count == 1) {
    sfrt_mex_import(r.identifier, r.cell, r.destination, 1, r.type, 0, 0, 0, 0);
  } else {
    sfrt_mex_import(r.identifier, r.cell, r.destination, 1, r.type, 0, 1, 0, 1, r.element_count);
  }
}

// Gives 1 when the cell was imported, 0 when the import refused it (its
// message is then the runtime's error text).
int import_cell(const ImportRequest& request) {
  SfrtTrap trap;
  const int refused = sfrt_protected_call(&trap, run_import, &request);
  return refused ? 0 : 1;
}

// Raises `message`, followed by MATLAB's message when the call failed.
[[noreturn]] void raise_call_failure(const char* message, int failed) {
  if (failed != 0) sfrt_raise_error("%s%s", message, sfrt_error_text());
  sfrt_raise_error("%s", message);
}

ChartInstance* instance_or_raise(SimBlock* block) {
  ChartInstance* instance = chart_instance_of(block);
  if (instance == nullptr) sfrt_raise_error(kNoInstance, ssGetPath(block));
  return instance;
}

// Calls "sfprivate" `command` with (command, block handle, value, description),
// all four destroyed after the call; gives the result, or raises `failure`.
mxArray* convert(const char* command, const char* failure, SimBlock* block, mxArray* value,
                 mxArray* description) {
  mxArray* args[4] = {mxCreateString(command), mxCreateDoubleScalar(ssGetBlockHandle(block)), value,
                      description};
  mxArray* result = nullptr;
  int failed = sfrt_call_matlab(1, &result, 4, args, kSfprivate);
  for (mxArray*& arg : args) mxDestroyArray(arg);
  if (failed != 0 || result == nullptr) {
    mxDestroyArray(result);
    raise_call_failure(failure, failed);
  }
  return result;
}

}  // namespace

mxArray* chart_raw_sim_state(const SimStateLayout& layout, ChartInstance* instance) {
  SimBlock* block = instance->block;
  if (const SimStateItem* item = item_without_port(layout, block)) {
    raise_port_too_narrow(*item, block);
  }
  mxArray* raw = mxCreateCellMatrix_700(static_cast<mwSize>(cell_count(layout)), 1);
  for (int i = 0; i < layout.output_count; ++i) {
    const SimStateItem& item = layout.outputs[i];
    const double* port = ssGetOutputPortSignal(block, item.port);
    double value[kMaxSimStateItemElements];
    for (int e = 0; e < item.element_count; ++e) value[e] = port[e];
    mxSetCell_700(raw, static_cast<mwIndex>(i), item_value(item, value));
  }
  uint8_t active = instance->is_active;
  mxSetCell_700(raw, static_cast<mwIndex>(layout.output_count),
                sfrt_mex_create(kCreatedElementName, &active, kSfrtUint8, 0, 0, 0, 0));
  return raw;
}

void chart_restore_raw_sim_state(const SimStateLayout& layout, ChartInstance* instance,
                                 mxArray* raw) {
  // A raw state of another shape would be read out of its bounds: refuse it
  // before any item changes.
  int expected = cell_count(layout);
  if (!mxIsCell(raw) || mxGetNumberOfElements(raw) != static_cast<mwSize>(expected)) {
    // The class name is the array's own text: copied before the array goes.
    char what[kClassTextSize];
    std::snprintf(what, sizeof what, "%s", mxIsCell(raw) ? "a cell array" : mxGetClassName(raw));
    unsigned long count = mxGetNumberOfElements(raw);
    mxDestroyArray(raw);
    sfrt_raise_error(kBadRawState, what, count, expected);
  }
  SimBlock* block = instance->block;
  if (const SimStateItem* item = item_without_port(layout, block)) {
    mxDestroyArray(raw);
    raise_port_too_narrow(*item, block);
  }
  for (int i = 0; i <= layout.output_count; ++i) {
    ImportRequest request;
    if (i < layout.output_count) {
      const SimStateItem& item = layout.outputs[i];
      request = {item.name, nullptr, ssGetOutputPortSignal(block, item.port), kSfrtDouble,
                 item.element_count};
    } else {
      request = {layout.activity_flag_name, nullptr, &instance->is_active, kSfrtUint8, 1};
    }
    mxArray* cell = sfrt_mex_reference(mxGetCell_700(raw, static_cast<mwIndex>(i)));
    request.cell = cell;
    const int imported = import_cell(request);
    sfrt_mex_destroy(&cell);
    if (imported == 0) {
      mxDestroyArray(raw);
      sfrt_raise_error("%s", sfrt_error_text());
    }
  }
  mxDestroyArray(raw);
}

mxArray* chart_sim_state_info(const ChartMetadata& chart) {
  // Decoded first: a failed decoding raises with nothing of ours alive.
  const char* texts[1] = {chart.sim_state.encoded_description};
  mxArray* var_info =
      sfrt_mex_decode_struct_array(texts, 1, cell_count(chart.sim_state), kVarInfoElementsPerText);
  const char* fields[] = {"chartChecksum", "varInfo"};
  mxArray* info = mxCreateStructMatrix_730(1, 1, 2, fields);
  mxArray* checksum = mxCreateDoubleMatrix_730(1, 4, mxREAL);
  write_chart_check_sum(checksum, chart.checksum);
  mxSetField_730(info, 0, "chartChecksum", checksum);
  mxSetField_730(info, 0, "varInfo", var_info);
  return info;
}

mxArray* chart_get_sim_state(const ChartMetadata& chart, SimBlock* block) {
  ChartInstance* instance = instance_or_raise(block);
  // The description first: its decoding is the one step that may raise.
  mxArray* description = chart_sim_state_info(chart);
  mxArray* raw = chart_raw_sim_state(chart.sim_state, instance);
  return convert(kRawToHigh, kRawToHighFailed, block, raw, description);
}

void chart_set_sim_state(const ChartMetadata& chart, SimBlock* block, const mxArray* value) {
  ChartInstance* instance = instance_or_raise(block);
  mxArray* description = chart_sim_state_info(chart);
  mxArray* raw = convert(kHighToRaw, kHighToRawFailed, block, mxDuplicateArray(value), description);
  chart_restore_raw_sim_state(chart.sim_state, instance, raw);
}
