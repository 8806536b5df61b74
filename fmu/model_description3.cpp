// Writing the 3.0 modelDescription.xml from the same variable table as the
// 2.0 one: each run "q[1]".."q[3]" of the table is one Float64 array q of
// dimension 3, whose value reference is its first element's.
#include <string>
#include <vector>

#include "fmu/description_parts.h"
#include "fmu/model_description.h"
#include "fmu/variables.h"

namespace fmu {

namespace {

// 3.0's steps are the 2.0 face's, and a step never ends before tc + hc.
constexpr const char* kNoEarlyReturn =
    " fmi3DoStep never returns early (earlyReturn is always false, lastSuccessfulTime is tc + hc), "
    "and the FMU has no events: eventHandlingNeeded and terminateSimulation are always false.";

// The start values of the array's elements, space-separated.
std::string starts(const ArrayVariable& a) {
  std::string s;
  for (unsigned k = 0; k < a.count; ++k) {
    if (k) s += ' ';
    s += start_text(kVariables[a.ref + k]);
  }
  return s;
}

void variable(const ArrayVariable& a, std::string* x) {
  const Variable& v = kVariables[a.ref];
  const char* element = v.type == Type::kBoolean ? "Boolean" : "Float64";
  const char* description =
      a.count > 1 && v.array_description ? v.array_description : v.description;
  variable_start(element, a.name, a.ref, v, description, x);
  *x += unit_attribute(v);
  if (v.derivative_of >= 0) *x += " derivative=\"" + std::to_string(v.derivative_of) + "\"";
  if (has_start(v)) *x += " start=\"" + starts(a) + "\"";
  if (a.count > 1)
    *x +=
        ">\n      <Dimension start=\"" + std::to_string(a.count) + "\"/>\n    </" + element + ">\n";
  else *x += "/>\n";
}

}  // namespace

std::vector<ArrayVariable> array_variables() {
  std::vector<ArrayVariable> all;
  for (unsigned ref = 0; ref < kVariableCount; ++ref) {
    const ArrayVariable a = array_variable(ref);
    if (a.count != 0) all.push_back(a);
  }
  return all;
}

std::string model_description3_xml(const std::string& token) {
  std::string x;
  description_start(
      {"3.0", "instantiationToken", token, std::string(kModelText) + kNoEarlyReturn, "",
       "needsCompletedIntegratorStep=\"false\" canGetAndSetFMUState=\"true\" "
       "canSerializeFMUState=\"true\"",
       "canHandleVariableCommunicationStepSize=\"true\" mightReturnEarlyFromDoStep=\"false\" "
       "canReturnEarlyAfterIntermediateUpdate=\"false\" hasEventMode=\"false\" "
       "canGetAndSetFMUState=\"true\" canSerializeFMUState=\"true\""},
      &x);

  x += "  <ModelVariables>\n";
  std::vector<unsigned> outputs, derivatives;
  for (const ArrayVariable& a : array_variables()) {
    variable(a, &x);
    const Variable& v = kVariables[a.ref];
    if (v.causality == Causality::kOutput) outputs.push_back(a.ref);
    if (v.derivative_of >= 0) derivatives.push_back(a.ref);
  }
  x += "  </ModelVariables>\n";

  // Every output is calculated, the states and their derivatives among
  // them: the initial unknowns are the outputs. No dependencies are listed:
  // each may depend on every known.
  x += "  <ModelStructure>\n";
  for (unsigned ref : outputs)
    x += "    <Output valueReference=\"" + std::to_string(ref) + "\"/>\n";
  for (unsigned ref : derivatives)
    x += "    <ContinuousStateDerivative valueReference=\"" + std::to_string(ref) + "\"/>\n";
  for (unsigned ref : outputs)
    x += "    <InitialUnknown valueReference=\"" + std::to_string(ref) + "\"/>\n";
  x += "  </ModelStructure>\n</fmiModelDescription>\n";
  return x;
}

}  // namespace fmu
