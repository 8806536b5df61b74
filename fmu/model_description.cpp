// Writing modelDescription.xml.
#include "fmu/model_description.h"

#include <vector>

#include "fmu/description_parts.h"
#include "fmu/variables.h"

namespace fmu {

const char* const kModelIdentifier = "Varnholt";

namespace {

const char* causality_name(Causality c) {
  switch (c) {
    case Causality::kParameter: return "parameter";
    case Causality::kInput: return "input";
    case Causality::kOutput: return "output";
    case Causality::kIndependent: return "independent";
  }
  return "local";
}

const char* variability_name(Variability v) { return v == Variability::kFixed ? "fixed" : "continuous"; }

void scalar_variable(const Variable& v, unsigned ref, std::string* x) {
  *x += "    <ScalarVariable name=\"" + attribute(v.name) + "\" valueReference=\"" +
        std::to_string(ref) + "\" causality=\"" + causality_name(v.causality) + "\" variability=\"" +
        variability_name(v.variability) + "\"";
  if (v.causality == Causality::kParameter) *x += " initial=\"exact\"";
  if (v.causality == Causality::kOutput) *x += " initial=\"calculated\"";
  *x += " description=\"" + attribute(v.description) + "\">\n      ";
  const bool has_start = v.causality == Causality::kParameter || v.causality == Causality::kInput;
  if (v.type == Type::kBoolean) {
    *x += "<Boolean";
    if (has_start) *x += std::string(" start=\"") + (v.start != 0 ? "true" : "false") + "\"";
  } else {
    *x += "<Real";
    if (v.unit) *x += " unit=\"" + std::string(v.unit) + "\"";
    if (v.derivative_of >= 0) *x += " derivative=\"" + std::to_string(v.derivative_of + 1) + "\"";
    if (has_start) *x += " start=\"" + real_text(v.start) + "\"";
  }
  *x += "/>\n    </ScalarVariable>\n";
}

void unknowns(const char* element, const std::vector<size_t>& indices, std::string* x) {
  *x += std::string("    <") + element + ">\n";
  for (size_t i : indices) *x += "      <Unknown index=\"" + std::to_string(i) + "\"/>\n";
  *x += std::string("    </") + element + ">\n";
}

}  // namespace

std::string model_description_xml(const std::string& guid) {
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  x += "<fmiModelDescription fmiVersion=\"2.0\" modelName=\"Varnholt\" guid=\"" + guid +
       "\"\n    description=\"" + attribute(kModelText) + "\"\n    generationTool=\"" +
       kGenerationTool + "\" version=\"" VARNHOLT_VERSION
       "\" variableNamingConvention=\"structured\" numberOfEventIndicators=\"0\">\n";
  // The FMU never calls the importer's allocateMemory and freeMemory (its
  // memory is the C++ runtime's): it says so, and an importer may pass null.
  x += std::string("  <ModelExchange modelIdentifier=\"") + kModelIdentifier +
       "\" completedIntegratorStepNotNeeded=\"true\" canNotUseMemoryManagementFunctions=\"true\" "
       "canGetAndSetFMUstate=\"true\" canSerializeFMUstate=\"true\"/>\n";
  x += std::string("  <CoSimulation modelIdentifier=\"") + kModelIdentifier +
       "\" canHandleVariableCommunicationStepSize=\"true\" canNotUseMemoryManagementFunctions=\"true\" "
       "canGetAndSetFMUstate=\"true\" canSerializeFMUstate=\"true\"/>\n";
  unit_definitions(&x);
  log_categories(&x);
  x += "  <DefaultExperiment startTime=\"" + real_text(kDefaultStartTime) + "\" stopTime=\"" +
       real_text(kDefaultStopTime) + "\" stepSize=\"" + real_text(kDefaultStepSize) + "\"/>\n";

  x += "  <ModelVariables>\n";
  std::vector<size_t> outputs, derivatives;
  for (unsigned ref = 0; ref < kVariableCount; ++ref) {
    const Variable& v = kVariables[ref];
    x += "    <!-- index " + std::to_string(ref + 1) + " -->\n";
    scalar_variable(v, ref, &x);
    if (v.causality == Causality::kOutput) outputs.push_back(ref + 1);
    if (v.derivative_of >= 0) derivatives.push_back(ref + 1);
  }
  x += "  </ModelVariables>\n";

  // Every output is calculated, the states and the derivatives among them:
  // the initial unknowns are the outputs, in index order.
  x += "  <ModelStructure>\n";
  unknowns("Outputs", outputs, &x);
  unknowns("Derivatives", derivatives, &x);
  unknowns("InitialUnknowns", outputs, &x);
  x += "  </ModelStructure>\n</fmiModelDescription>\n";
  return x;
}

}  // namespace fmu
