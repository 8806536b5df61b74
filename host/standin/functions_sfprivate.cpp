// The host's MATLAB function "sfprivate": the chart look-ups of a block by its
// handle, and the conversion of a chart's raw simulation state to the host's
// state value and back.
//
// The host's state value of a block is a self-describing 1x1 struct:
//   model          the block's machine name (text)
//   chart          the block's chart number (double)
//   chartChecksum  the 1x4 chart checksum of the description it was saved with
//   <name>...      one field per raw cell, named by the description's varInfo(i).name,
//                  holding a copy of that cell, in varInfo order
// Restoring checks that the value belongs to the block's model and chart and to
// the same chart checksum, and that its fields are exactly those the description
// names; the values themselves are checked by the chart's own import.
#include <cstdio>
#include <string>
#include <vector>

#include "host/standin/default_functions.h"
#include "host/standin/functions_support.h"

namespace host {

namespace {

using functions::ArrayPtr;
using functions::give_result;
using functions::number_argument;
using functions::number_text;
using functions::refuse_arguments;
using functions::text_argument;
using functions::text_value;

constexpr char kFunction[] = "sfprivate";
constexpr char kUnknownBlockId[] = "Varnholt:sfprivate:unknownBlock";
constexpr char kUnknownCommandId[] = "Varnholt:sfprivate:unknownCommand";
constexpr char kBadDescriptionId[] = "Varnholt:simState:badDescription";
constexpr char kBadRawStateId[] = "Varnholt:simState:badRawState";
constexpr char kMismatchId[] = "Varnholt:simState:mismatch";

constexpr char kModelField[] = "model";
constexpr char kChartField[] = "chart";
constexpr char kChecksumField[] = "chartChecksum";
constexpr char kVarInfoField[] = "varInfo";
constexpr char kNameField[] = "name";
constexpr int kChecksumWords = 4;

// The specialization each chart has when the block names none of its own.
struct ChartSpecialization {
  int chart;
  const char* specialization;
};
constexpr ChartSpecialization kChartSpecializations[] = {
    {1, "oPoEDEq0Djlaq2hOHw73ZC"},
    {2, "m2oFztppKEcx6jIUmBFzyG"},
    {3, "I2hYW4aSjdfbUGU2uoIEaC"},
};

const char* chart_specialization(int chart) {
  for (const ChartSpecialization& c : kChartSpecializations) {
    if (c.chart == chart) return c.specialization;
  }
  return "";
}

SimBlock* block_argument(int nrhs, mxArray* prhs[]) {
  const double handle = number_argument(nrhs, prhs, 1, kFunction, "the block handle");
  SimBlock* block = find_block_by_handle(handle);
  if (block == nullptr) {
    raise_matlab_error(kUnknownBlockId,
                       "sfprivate: no block has the handle " + number_text(handle) + ".");
  }
  return block;
}

std::string shape_text(const mxArray* a) {
  if (a == nullptr) return "nothing";
  std::string text;
  const mwSize* dims = mxGetDimensions(a);
  for (mwSize d = 0; d < mxGetNumberOfDimensions(a); ++d) {
    text += (d > 0 ? "x" : "") + std::to_string(dims[d]);
  }
  return "a " + text + " " + mxGetClassName(a);
}

bool is_checksum(const mxArray* a) {
  return a != nullptr && mxIsDouble(a) && !mxIsComplex(a) &&
         mxGetNumberOfElements(a) == kChecksumWords;
}

std::string checksum_text(const mxArray* checksum) {
  const double* words = mxGetPr(checksum);
  std::string text = "[";
  for (int k = 0; k < kChecksumWords; ++k) text += (k > 0 ? " " : "") + number_text(words[k]);
  return text + "]";
}

// The parts of a simulation-state description the conversion uses.
struct Description {
  const mxArray* checksum = nullptr;
  std::vector<std::string> names;  // of the raw cells, in order
};

Description read_description(const mxArray* d) {
  auto refuse = [](const std::string& what) {
    raise_matlab_error(kBadDescriptionId, "The simulation-state description " + what + ".");
  };
  if (d == nullptr || !mxIsStruct(d) || mxGetNumberOfElements(d) != 1) {
    refuse("is not a 1x1 struct (it is " + shape_text(d) + ")");
  }
  Description description;
  description.checksum = mxGetField_700(d, 0, kChecksumField);
  if (!is_checksum(description.checksum)) refuse("has no 1x4 double 'chartChecksum'");
  const mxArray* var_info = mxGetField_700(d, 0, kVarInfoField);
  if (var_info == nullptr || !mxIsStruct(var_info) || mxGetFieldNumber(var_info, kNameField) < 0) {
    refuse("has no struct array 'varInfo' with a field 'name'");
  }
  for (mwIndex i = 0; i < mxGetNumberOfElements(var_info); ++i) {
    std::optional<std::string> name = text_value(mxGetField_700(var_info, i, kNameField));
    if (!name) refuse("names item " + std::to_string(i + 1) + " with something not a text");
    for (const char* reserved : {kModelField, kChartField, kChecksumField}) {
      if (*name == reserved) refuse("names an item '" + *name + "', a field the state value keeps");
    }
    for (const std::string& earlier : description.names) {
      if (earlier == *name) refuse("names the item '" + *name + "' twice");
    }
    description.names.push_back(*name);
  }
  return description;
}

void require_arguments(int nrhs, const char* command) {
  if (nrhs != 4) {
    refuse_arguments(kFunction,
                     std::string(command) + " takes a block handle, a state and a description.");
  }
}

// "chart_simctx_raw2high", handle, raw N-by-1 cell, description -> state value
void raw_to_high(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  require_arguments(nrhs, "chart_simctx_raw2high");
  SimBlock* block = block_argument(nrhs, prhs);
  const Description description = read_description(prhs[3]);
  const mxArray* raw = prhs[2];
  const std::size_t n = description.names.size();
  if (raw == nullptr || !mxIsCell(raw) || mxGetNumberOfDimensions(raw) != 2 || mxGetM(raw) != n ||
      mxGetN(raw) != 1) {
    raise_matlab_error(kBadRawStateId, "chart_simctx_raw2high: the raw state is " +
                                           shape_text(raw) + ", the description has " +
                                           std::to_string(n) + "x1 items.");
  }

  std::vector<const char*> fields{kModelField, kChartField, kChecksumField};
  for (const std::string& name : description.names) fields.push_back(name.c_str());
  ArrayPtr state(mxCreateStructMatrix_730(1, 1, int(fields.size()), fields.data()));
  if (!state) {
    raise_matlab_error(kBadDescriptionId,
                       "The simulation-state description names an item "
                       "that is not a valid field name.");
  }
  mxSetField_730(state.get(), 0, kModelField, mxCreateString(block->machine.c_str()));
  mxSetField_730(state.get(), 0, kChartField, mxCreateDoubleScalar(block->chart));
  mxSetField_730(state.get(), 0, kChecksumField, mxDuplicateArray(description.checksum));
  for (std::size_t i = 0; i < n; ++i) {
    mxSetField_730(state.get(), 0, description.names[i].c_str(),
                   mxDuplicateArray(mxGetCell_700(raw, i)));
  }
  give_result(nlhs, plhs, 0, std::move(state));
}

// "chart_simctx_high2raw", handle, state value, description -> raw N-by-1 cell
void high_to_raw(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  require_arguments(nrhs, "chart_simctx_high2raw");
  SimBlock* block = block_argument(nrhs, prhs);
  const Description description = read_description(prhs[3]);
  const mxArray* state = prhs[2];
  auto mismatch = [](const std::string& what) {
    raise_matlab_error(kMismatchId, "The simulation state " + what + ".");
  };

  if (state == nullptr || !mxIsStruct(state) || mxGetNumberOfElements(state) != 1) {
    mismatch("is not a 1x1 struct (it is " + shape_text(state) + ")");
  }
  const mxArray* checksum = mxGetField_700(state, 0, kChecksumField);
  if (!is_checksum(checksum)) mismatch("has no 1x4 double chart checksum");
  const double* saved = mxGetPr(checksum);
  const double* expected = mxGetPr(description.checksum);
  for (int k = 0; k < kChecksumWords; ++k) {
    if (saved[k] != expected[k]) {
      mismatch("was saved with the chart checksum " + checksum_text(checksum) +
               ", the chart's checksum is " + checksum_text(description.checksum));
    }
  }
  const std::optional<std::string> model = text_value(mxGetField_700(state, 0, kModelField));
  if (!model || *model != block->machine) {
    mismatch("belongs to the model " + (model ? "'" + *model + "'" : std::string("(none)")) +
             ", not to '" + block->machine + "'");
  }
  const mxArray* chart = mxGetField_700(state, 0, kChartField);
  if (chart == nullptr || !mxIsNumeric(chart) || mxGetNumberOfElements(chart) != 1 ||
      mxGetScalar(chart) != double(block->chart)) {
    mismatch("belongs to " +
             (chart != nullptr && mxGetNumberOfElements(chart) == 1
                  ? "chart " + number_text(mxGetScalar(chart))
                  : std::string("no chart")) +
             ", not to chart " + std::to_string(block->chart));
  }
  for (const std::string& name : description.names) {
    // A field that is there but holds nothing is as damaged as a missing one.
    if (mxGetFieldNumber(state, name.c_str()) < 0 ||
        mxGetField_700(state, 0, name.c_str()) == nullptr) {
      mismatch("has no value for '" + name + "'");
    }
  }
  for (int f = 0; f < mxGetNumberOfFields(state); ++f) {
    const std::string field = mxGetFieldNameByNumber(state, f);
    bool known = field == kModelField || field == kChartField || field == kChecksumField;
    for (const std::string& name : description.names) known = known || field == name;
    if (!known) {
      mismatch("has a field '" + field + "' that the description of chart " +
               std::to_string(block->chart) + " does not name");
    }
  }

  const std::size_t n = description.names.size();
  ArrayPtr raw(mxCreateCellMatrix_700(n, 1));
  for (std::size_t i = 0; i < n; ++i) {
    mxSetCell_700(raw.get(), i,
                  mxDuplicateArray(mxGetField_700(state, 0, description.names[i].c_str())));
  }
  give_result(nlhs, plhs, 0, std::move(raw));
}

// "get_sfun_block_specialization", handle, flag -> text
void block_specialization(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  if (nrhs != 3) {
    refuse_arguments(kFunction, "get_sfun_block_specialization takes a block handle and a flag.");
  }
  SimBlock* block = block_argument(nrhs, prhs);
  number_argument(nrhs, prhs, 2, kFunction, "the flag");
  const char* text = block->specialization.empty() ? chart_specialization(block->chart)
                                                   : block->specialization.c_str();
  give_result(nlhs, plhs, 0, ArrayPtr(mxCreateString(text)));
}

// "get_machine_and_chart_file_number", handle -> machine name, chart number
void machine_and_chart(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  if (nrhs != 2) {
    refuse_arguments(kFunction, "get_machine_and_chart_file_number takes a block handle.");
  }
  SimBlock* block = block_argument(nrhs, prhs);
  give_result(nlhs, plhs, 0, ArrayPtr(mxCreateString(block->machine.c_str())));
  give_result(nlhs, plhs, 1, ArrayPtr(mxCreateDoubleScalar(block->chart)));
}

}  // namespace

void sfprivate_function(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  const std::string command = text_argument(nrhs, prhs, 0, kFunction, "the command");
  if (command == "get_sfun_block_specialization") {
    return block_specialization(nlhs, plhs, nrhs, prhs);
  }
  if (command == "get_machine_and_chart_file_number") {
    return machine_and_chart(nlhs, plhs, nrhs, prhs);
  }
  if (command == "chart_simctx_raw2high") return raw_to_high(nlhs, plhs, nrhs, prhs);
  if (command == "chart_simctx_high2raw") return high_to_raw(nlhs, plhs, nrhs, prhs);
  raise_matlab_error(kUnknownCommandId, "sfprivate: unknown command '" + command + "'.");
}

}  // namespace host
