// Chart 1's metadata values (forward kinematics: joint angles in, x, y, z out):
// its checksum, port sizes, simulation-state layout and resolved-function rows.
#include "model/chart/metadata/chart_metadata_values.h"
#include "model/chart/metadata/eml_library_files.h"

namespace {

using namespace eml_file;

// One port of 3 rows by 1 column: the joint angles q1, q2, q3. It must agree with input_widths in
// kChart1Facts.
constexpr PortSize kInputs[] = {{3, 1}};
// One scalar port each for x, y and z, in port order.
constexpr PortSize kOutputs[] = {{1, 1}, {1, 1}, {1, 1}};

// Each item gives a name, the number of the output port counted from 1, and the number of doubles
// saved. Here z is port 3 with one value, whereas chart 2 saves its y as port 1 with three.
constexpr SimStateItem kSavedOutputs[] = {{"x", 1, 1}, {"y", 2, 1}, {"z", 3, 1}};

// The S1x4 counts the three saved outputs and the activity flag; chart 2, with one output and its
// flag, has S1x2. The names must stay the same as in kSavedOutputs and in the flag name given to
// kChart1Metadata. A raw literal keeps the inner quotes unescaped.
constexpr const char* kDescription =
    R"(100 S1x4'type','srcId','name','auxInfo'{{M[1],M[6],T"x",},{M[1],M[5],T"y",},{M[1],M[7],T"z",},{M[8],M[0],T"is_active_c1_Varnholt",}})";

constexpr const char* kDouble = "double";

// A null context marks a call made by the script itself. So sin, cos and mtimes (the script's *
// operator) are the roots, and the eml_scalar rows are the calls made inside sin.m and cos.m.
// Chart 2's table begins with the same five rows.
const ResolvedFunctionRecord kRows[] = {
    {nullptr, nullptr, "sin", kDouble, &sin_m},
    {&sin_m, nullptr, "eml_scalar_sin", kDouble, &eml_scalar_sin_m},
    {nullptr, nullptr, "cos", kDouble, &cos_m},
    {&cos_m, nullptr, "eml_scalar_cos", kDouble, &eml_scalar_cos_m},
    {nullptr, nullptr, "mtimes", kDouble, &mtimes_m},
};
// The 5 is the number of rows above and has to change together with them.
const ResolvedFunctionTable kResolvedFunctions = {kRows, 5};

}  // namespace

// The checksum here is a different set of four words from the one in kChart1Description; the two
// are separate values and must not be copied over each other. The port and output counts (1, 3 and
// 3) are the lengths of the arrays they follow. The arrays are held by pointer, which works
// because they have static storage.
const ChartMetadata kChart1Metadata = {
    .checksum = {{3421154072u, 238307556u, 542146552u, 3359796010u}},
    .autoinheritance = {"Mh9XJCXlJ7egoxlpbLzT4G", kInputs, 1, kOutputs, 3},
    .sim_state = {kSavedOutputs, 3, "is_active_c1_Varnholt", kDescription},
    .resolved_functions = &kResolvedFunctions,
};
