// The host's MATLAB function "sf": the code-generation optimization queries
// ("Private" "rtw_optimization_info" and "preload_infomatman_for_rtw_optimization_info"),
// the registration of machine-parented data work records, and "mxDecode" of the
// encoded value text.
#include <string>

#include "host/standin/default_functions.h"
#include "host/standin/encoded_struct_text.h"
#include "host/standin/functions_support.h"

namespace host {

namespace {

using functions::ArrayPtr;
using functions::give_result;
using functions::refuse_arguments;
using functions::text_argument;

constexpr char kFunction[] = "sf";
constexpr char kUnknownPropertyId[] = "Varnholt:sf:unknownProperty";
constexpr char kUnknownCommandId[] = "Varnholt:sf:unknownCommand";
constexpr char kMalformedTextId[] = "Varnholt:mxDecode:malformed";

long g_machine_parented_data_registrations = 0;

// What "rtw_optimization_info" answers for a property no test has set: a
// number, a 0x0 double, or no result at all.
struct PropertyDefault {
  const char* property;
  enum Kind { kNumber, kEmptyMatrix, kNoResult } kind;
  double number;
};
constexpr PropertyDefault kPropertyDefaults[] = {
    {"chart_inlinable", PropertyDefault::kNumber, 0},
    {"RTWCG", PropertyDefault::kNumber, 0},
    {"gatewayCannotBeInlinedMultipleTimes", PropertyDefault::kNumber, 0},
    {"expressionable_inputs", PropertyDefault::kNoResult, 0},
    {"reusable_outputs", PropertyDefault::kNoResult, 0},
    {"dworkInfo", PropertyDefault::kNoResult, 0},
    {"machineDataVarInfo", PropertyDefault::kEmptyMatrix, 0},
    {"requiredStackSize", PropertyDefault::kNoResult, 0},
};

// "Private", "rtw_optimization_info", info, chart number, specialization, property
void rtw_optimization_info(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  if (nrhs != 6) {
    refuse_arguments(kFunction,
                     "rtw_optimization_info takes the optimization information, "
                     "the chart number, the specialization and a property name.");
  }
  const std::string property = text_argument(nrhs, prhs, 5, kFunction, "the property name");
  if (std::shared_ptr<mxArray> answer = optimization_answer(property)) {
    give_result(nlhs, plhs, 0, ArrayPtr(mxDuplicateArray(answer.get())));
    return;
  }
  for (const PropertyDefault& d : kPropertyDefaults) {
    if (property != d.property) continue;
    switch (d.kind) {
      case PropertyDefault::kNumber:
        give_result(nlhs, plhs, 0, ArrayPtr(mxCreateDoubleScalar(d.number)));
        return;
      case PropertyDefault::kEmptyMatrix:
        give_result(nlhs, plhs, 0, ArrayPtr(mxCreateDoubleMatrix_730(0, 0, mxREAL)));
        return;
      case PropertyDefault::kNoResult:
        return;
    }
  }
  raise_matlab_error(kUnknownPropertyId,
                     "rtw_optimization_info: unknown property '" + property + "'.");
}

// "Private", "preload_infomatman_for_rtw_optimization_info", model, model:
// the cached optimization information is a struct naming its model.
void preload_optimization_info(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  if (nrhs != 4) {
    refuse_arguments(kFunction,
                     "preload_infomatman_for_rtw_optimization_info takes the model "
                     "name twice.");
  }
  const std::string model = text_argument(nrhs, prhs, 2, kFunction, "the model name");
  text_argument(nrhs, prhs, 3, kFunction, "the model name");
  const char* fields[] = {"model"};
  ArrayPtr info(mxCreateStructMatrix_730(1, 1, 1, fields));
  mxSetField_730(info.get(), 0, "model", mxCreateString(model.c_str()));
  give_result(nlhs, plhs, 0, std::move(info));
}

// "RegisterMachineParentedDataDwork", block pointer struct, variable info.
void register_machine_parented_data(int nrhs, mxArray* prhs[]) {
  if (nrhs != 3 || !mxIsStruct(prhs[1]) || mxGetFieldNumber(prhs[1], "ptr") < 0) {
    refuse_arguments(kFunction,
                     "RegisterMachineParentedDataDwork takes a struct with the "
                     "field 'ptr' and the variable information.");
  }
  ++g_machine_parented_data_registrations;
}

// "mxDecode", text (or a cell of texts, read one after another).
void mx_decode(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  if (nrhs != 2) refuse_arguments(kFunction, "mxDecode takes one text.");
  std::string text;
  if (mxIsCell(prhs[1])) {
    for (mwIndex i = 0; i < mxGetNumberOfElements(prhs[1]); ++i) {
      std::optional<std::string> part = functions::text_value(mxGetCell_700(prhs[1], i));
      if (!part) refuse_arguments(kFunction, "mxDecode takes a text or a cell of texts.");
      text += *part;
    }
  } else {
    text = text_argument(nrhs, prhs, 1, kFunction, "the encoded text");
  }
  EncodedTextError error;
  ArrayPtr value(decode_encoded_text(text, &error));
  if (!value) {
    raise_matlab_error(kMalformedTextId, "mxDecode: malformed encoded text at character " +
                                             std::to_string(error.position) + ": " + error.message +
                                             ".");
  }
  give_result(nlhs, plhs, 0, std::move(value));
}

}  // namespace

long machine_parented_data_registrations() { return g_machine_parented_data_registrations; }

void sf_function(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  const std::string command = text_argument(nrhs, prhs, 0, kFunction, "the command");
  if (command == "Private") {
    const std::string sub = text_argument(nrhs, prhs, 1, kFunction, "the private command");
    if (sub == "rtw_optimization_info") return rtw_optimization_info(nlhs, plhs, nrhs, prhs);
    if (sub == "preload_infomatman_for_rtw_optimization_info") {
      return preload_optimization_info(nlhs, plhs, nrhs, prhs);
    }
    raise_matlab_error(kUnknownCommandId, "sf: unknown private command '" + sub + "'.");
  }
  if (command == "RegisterMachineParentedDataDwork")
    return register_machine_parented_data(nrhs, prhs);
  if (command == "mxDecode") return mx_decode(nlhs, plhs, nrhs, prhs);
  raise_matlab_error(kUnknownCommandId, "sf: unknown command '" + command + "'.");
}

}  // namespace host
