// The machine's answers to the checksum, autoinheritance and resolved-function
// commands: the model's own checksums, and the choice of chart by number (and
// interface checksum) in the table of chart descriptions for the per-chart
// answers.
#include "model/machine/metadata_answers.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "model/chart/charts.h"
#include "model/chart/metadata/chart_metadata_values.h"

namespace {

constexpr const char* kAutoinheritanceCommand = "get_autoinheritance_info";
constexpr const char* kResolvedFunctionsCommand = "get_eml_resolved_functions_info";
constexpr const char* kChartKind = "chart";

// Text buffers: each copy is cut to the size less one and terminated, so only
// exact names match.
constexpr mwSize kKindBufferSize = 20;
constexpr mwSize kAutoinheritanceCommandBufferSize = 32;
constexpr mwSize kChecksumTextBufferSize = 64;
constexpr mwSize kResolvedFunctionsCommandBufferSize = 64;

struct ModelChecksum {
  const char* kind;
  uint32_t words[4];
};

// Without a kind (or with one that is not text).
constexpr ModelChecksum kDefaultChecksum = {"",
                                            {1587707585u, 902904129u, 4100619053u, 1642032057u}};
constexpr ModelChecksum kModelChecksums[] = {
    {"machine", {2249609544u, 2432632537u, 3820169748u, 2351706062u}},
    {"exportedFcn", {0u, 0u, 0u, 0u}},
    {"makefile", {3330627806u, 1434266345u, 260517171u, 3171312681u}},
    {"target", {3564696471u, 678668628u, 1090454852u, 3896867807u}},
};

// For a chart number the model does not have.
constexpr uint32_t kNoChartChecksum[4] = {0u, 0u, 0u, 0u};

// The chart with this number, or null.
const ChartDescription* chart_numbered(ChartTable charts, long number) {
  for (const ChartDescription* chart : charts) {
    if (chart->number == number) return chart;
  }
  return nullptr;
}

// A number argument truncated toward zero; 0 (no chart) when it is not a
// finite number within range.
long chart_number_of(const mxArray* a) {
  double value = std::trunc(mxGetScalar(a));
  if (!(value > -2147483648.0 && value < 2147483648.0)) return 0;
  return static_cast<long>(value);
}

// Copies a text argument into `buffer`, cut and terminated; empty when the
// argument is not text.
void copy_text(const mxArray* a, char* buffer, mwSize size) {
  std::memset(buffer, 0, size);
  mxGetString_730(a, buffer, size);
  buffer[size - 1] = '\0';
}

void fill(mxArray* slot, const uint32_t (&words)[4]) {
  double* elements = mxGetPr(slot);
  for (int i = 0; i < 4; ++i) elements[i] = static_cast<double>(words[i]);
}

mxArray* empty_matrix() { return mxCreateDoubleMatrix_730(0, 0, mxREAL); }

}  // namespace

unsigned Varnholt_check_sum_answer(int /*nlhs*/, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  return Varnholt_check_sum_answer(kChartDescriptions, plhs, nrhs, prhs);
}

unsigned Varnholt_check_sum_answer(ChartTable charts, mxArray* plhs[], int nrhs,
                                   const mxArray* prhs[]) {
  if (nrhs <= 1 || !mxIsChar(prhs[1])) {
    fill(plhs[0], kDefaultChecksum.words);
    return 1;
  }
  char kind[kKindBufferSize];
  copy_text(prhs[1], kind, sizeof kind);
  for (const ModelChecksum& row : kModelChecksums) {
    if (std::strcmp(kind, row.kind) == 0) {
      fill(plhs[0], row.words);
      return 1;
    }
  }
  if (std::strcmp(kind, kChartKind) != 0 || nrhs != 3) return 0;
  const ChartDescription* chart = chart_numbered(charts, chart_number_of(prhs[2]));
  if (chart != nullptr) {
    write_chart_check_sum(plhs[0], chart->metadata->checksum);
  } else {
    fill(plhs[0], kNoChartChecksum);
  }
  return 1;
}

unsigned Varnholt_autoinheritance_answer(int /*nlhs*/, mxArray* plhs[], int nrhs,
                                         const mxArray* prhs[]) {
  return Varnholt_autoinheritance_answer(kChartDescriptions, plhs, nrhs, prhs);
}

unsigned Varnholt_autoinheritance_answer(ChartTable charts, mxArray* plhs[], int nrhs,
                                         const mxArray* prhs[]) {
  if (nrhs < 3 || !mxIsChar(prhs[0])) return 0;
  char command[kAutoinheritanceCommandBufferSize];
  copy_text(prhs[0], command, sizeof command);
  if (std::strcmp(command, kAutoinheritanceCommand) != 0) return 0;
  char checksum[kChecksumTextBufferSize];
  copy_text(prhs[2], checksum, sizeof checksum);
  const ChartDescription* chart = chart_numbered(charts, chart_number_of(prhs[1]));
  if (chart != nullptr &&
      std::strcmp(checksum, chart->metadata->autoinheritance.interface_checksum) == 0) {
    plhs[0] = build_autoinheritance_info(chart->metadata->autoinheritance);
  } else {
    plhs[0] = empty_matrix();
  }
  return 1;
}

unsigned Varnholt_resolved_functions_answer(int /*nlhs*/, mxArray* plhs[], int nrhs,
                                            const mxArray* prhs[]) {
  return Varnholt_resolved_functions_answer(kChartDescriptions, plhs, nrhs, prhs);
}

unsigned Varnholt_resolved_functions_answer(ChartTable charts, mxArray* plhs[], int nrhs,
                                            const mxArray* prhs[]) {
  if (nrhs < 2 || !mxIsChar(prhs[0])) return 0;
  char command[kResolvedFunctionsCommandBufferSize];
  copy_text(prhs[0], command, sizeof command);
  if (std::strcmp(command, kResolvedFunctionsCommand) != 0) return 0;
  const ChartDescription* chart = chart_numbered(charts, chart_number_of(prhs[1]));
  if (chart == nullptr) {
    plhs[0] = empty_matrix();
    return 1;
  }
  // The host is handed a copy; the array the chart built is not kept.
  mxArray* built = build_resolved_functions(*chart->metadata->resolved_functions);
  plhs[0] = mxDuplicateArray(built);
  mxDestroyArray(built);
  return 1;
}
