// Chart 2's metadata values (resolved rate: joint angles and end-point velocity
// in, joint rates out): its checksum, port sizes and simulation-state layout.
#include "model/chart/metadata/chart_metadata_values.h"

namespace {

// The three joint angles followed by the three velocity components.
constexpr PortSize kInputs[] = {{6, 1}};
constexpr PortSize kOutputs[] = {{3, 1}};

// y is saved as one 3x1 column.
constexpr SimStateItem kSavedOutputs[] = {{"y", 1, 3}};

constexpr const char* kDescription =
    R"(100 S1x2'type','srcId','name','auxInfo'{{M[1],M[5],T"y",},{M[8],M[0],T"is_active_c2_Varnholt",}})";

}  // namespace

const ChartMetadata kChart2Metadata = {
    .checksum = {{2036389032u, 308140503u, 2700870419u, 1504666121u}},
    .autoinheritance = {"kxvSXqfA7NvGRuPcpCFCTG", kInputs, 1, kOutputs, 1},
    .sim_state = {kSavedOutputs, 1, "is_active_c2_Varnholt", kDescription},
    .resolved_functions = &kChart2ResolvedFunctions,
};
