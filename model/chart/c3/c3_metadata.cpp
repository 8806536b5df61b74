// Chart 3's metadata values (reference trajectory: t in, x, y, z out): its
// checksum, port sizes, simulation-state layout and resolved-function rows.
#include "model/chart/metadata/chart_metadata_values.h"
#include "model/chart/metadata/eml_library_files.h"

namespace {

using namespace eml_file;

constexpr PortSize kInputs[] = {{1, 1}};
constexpr PortSize kOutputs[] = {{1, 1}, {1, 1}, {1, 1}};

constexpr SimStateItem kSavedOutputs[] = {{"x", 1, 1}, {"y", 2, 1}, {"z", 3, 1}};

constexpr const char* kDescription =
    R"(100 S1x4'type','srcId','name','auxInfo'{{M[1],M[7],T"x",},{M[1],M[8],T"y",},{M[1],M[5],T"z",},{M[8],M[0],T"is_active_c3_Varnholt",}})";

constexpr const char* kDouble = "double";

// The same rows as chart 1's, in the order its script makes the calls.
const ResolvedFunctionRecord kRows[] = {
    {nullptr, nullptr, "cos", kDouble, &cos_m},
    {&cos_m, nullptr, "eml_scalar_cos", kDouble, &eml_scalar_cos_m},
    {nullptr, nullptr, "mtimes", kDouble, &mtimes_m},
    {nullptr, nullptr, "sin", kDouble, &sin_m},
    {&sin_m, nullptr, "eml_scalar_sin", kDouble, &eml_scalar_sin_m},
};
const ResolvedFunctionTable kResolvedFunctions = {kRows, 5};

}  // namespace

const ChartMetadata kChart3Metadata = {
    .checksum = {{1895222264u, 650581479u, 172970836u, 1266807117u}},
    .autoinheritance = {"lpkTdgy4L5xwNO4CbXUJqF", kInputs, 1, kOutputs, 3},
    .sim_state = {kSavedOutputs, 3, "is_active_c3_Varnholt", kDescription},
    .resolved_functions = &kResolvedFunctions,
};
