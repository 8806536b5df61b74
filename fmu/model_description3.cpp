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

const char* causality_name(Causality c) {
  switch (c) {
    case Causality::kParameter: return "parameter";
    case Causality::kInput: return "input";
    case Causality::kOutput: return "output";
    case Causality::kIndependent: return "independent";
  }
  return "local";
}

// The start values of the array's elements, space-separated.
std::string starts(const ArrayVariable& a) {
  std::string s;
  for (unsigned k = 0; k < a.count; ++k) {
    const Variable& v = kVariables[a.ref + k];
    if (k) s += ' ';
    s += v.type == Type::kBoolean ? (v.start != 0 ? "true" : "false") : real_text(v.start);
  }
  return s;
}

void variable(const ArrayVariable& a, std::string* x) {
  const Variable& v = kVariables[a.ref];
  const bool boolean = v.type == Type::kBoolean;
  *x += std::string("    <") + (boolean ? "Boolean" : "Float64") + " name=\"" + std::string(a.name) +
        "\" valueReference=\"" + std::to_string(a.ref) + "\" causality=\"" + causality_name(v.causality) +
        "\" variability=\"" + (v.variability == Variability::kFixed ? "fixed" : "continuous") + "\"";
  if (v.causality == Causality::kParameter) *x += " initial=\"exact\"";
  if (v.causality == Causality::kOutput) *x += " initial=\"calculated\"";
  const char* description = a.count > 1 && v.array_description ? v.array_description : v.description;
  *x += " description=\"" + attribute(description) + "\"";
  if (!boolean && v.unit) *x += " unit=\"" + std::string(v.unit) + "\"";
  if (v.derivative_of >= 0) *x += " derivative=\"" + std::to_string(v.derivative_of) + "\"";
  if (v.causality == Causality::kParameter || v.causality == Causality::kInput)
    *x += " start=\"" + starts(a) + "\"";
  if (a.count > 1)
    *x += ">\n      <Dimension start=\"" + std::to_string(a.count) + "\"/>\n    </" +
          (boolean ? "Boolean" : "Float64") + ">\n";
  else
    *x += "/>\n";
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
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  x += "<fmiModelDescription fmiVersion=\"3.0\" modelName=\"Varnholt\" instantiationToken=\"" + token +
       "\"\n    description=\"" + attribute(std::string(kModelText) + kNoEarlyReturn) +
       "\"\n    generationTool=\"" + kGenerationTool + "\" version=\"" VARNHOLT_VERSION
       "\" variableNamingConvention=\"structured\">\n";
  x += std::string("  <ModelExchange modelIdentifier=\"") + kModelIdentifier +
       "\" needsCompletedIntegratorStep=\"false\" canGetAndSetFMUState=\"true\" "
       "canSerializeFMUState=\"true\"/>\n";
  x += std::string("  <CoSimulation modelIdentifier=\"") + kModelIdentifier +
       "\" canHandleVariableCommunicationStepSize=\"true\" mightReturnEarlyFromDoStep=\"false\" "
       "canReturnEarlyAfterIntermediateUpdate=\"false\" hasEventMode=\"false\" "
       "canGetAndSetFMUState=\"true\" canSerializeFMUState=\"true\"/>\n";
  unit_definitions(&x);
  log_categories(&x);
  x += "  <DefaultExperiment startTime=\"" + real_text(kDefaultStartTime) + "\" stopTime=\"" +
       real_text(kDefaultStopTime) + "\" stepSize=\"" + real_text(kDefaultStepSize) + "\"/>\n";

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
  for (unsigned ref : outputs) x += "    <Output valueReference=\"" + std::to_string(ref) + "\"/>\n";
  for (unsigned ref : derivatives)
    x += "    <ContinuousStateDerivative valueReference=\"" + std::to_string(ref) + "\"/>\n";
  for (unsigned ref : outputs) x += "    <InitialUnknown valueReference=\"" + std::to_string(ref) + "\"/>\n";
  x += "  </ModelStructure>\n</fmiModelDescription>\n";
  return x;
}

}  // namespace fmu
