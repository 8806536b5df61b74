// Writing modelDescription.xml.
#include "fmu/model_description.h"

#include <charconv>
#include <vector>

#include "fmu/log_categories.h"
#include "fmu/variables.h"

namespace fmu {

const char* const kModelIdentifier = "Varnholt";

namespace {

constexpr const char* kGenerationTool = "varnholt export-fmu " VARNHOLT_VERSION;
// What an importer needs to know about the steps, said where every tool
// shows it.
constexpr const char* kModelDescriptionText =
    "Three-joint arm following a reference point by resolved-rate control: forward kinematics, "
    "the Jacobian's pseudo-inverse and the reference circle, as compiled blocks. "
    "Co-simulation integrates with RK4 at the parameter h: a communication step takes whole steps "
    "of h and, when tc + hc is not a grid time of h, one shortened step that ends on it, where the "
    "grid of h starts anew. Steps that are whole multiples of h (and a last one to the stop time) "
    "give the results of varnholt simulate at h bit for bit; any other step gives results as close "
    "to them as RK4's error at h allows (within 5e-9 rad in q with the defaults), not bit for bit. "
    "Without a stop time co-simulation runs at most 10000000 steps of h (to startTime + 9999999 h); "
    "a stop time more steps away is refused. Model exchange has no such limit.";

// Text as an attribute value: the five characters XML reserves, escaped.
std::string attribute(const std::string& text) {
  std::string out;
  for (char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out.push_back(ch);
    }
  }
  return out;
}

// The shortest text that reads back to the same double.
std::string real_text(double v) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, v);
  return std::string(text, result.ptr);
}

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

void unit_definitions(std::string* x) {
  *x += "  <UnitDefinitions>\n";
  for (size_t i = 0; i < kUnitCount; ++i) {
    const Unit& u = kUnits[i];
    *x += "    <Unit name=\"" + std::string(u.name) + "\"><BaseUnit";
    if (u.m) *x += " m=\"" + std::to_string(u.m) + "\"";
    if (u.s) *x += " s=\"" + std::to_string(u.s) + "\"";
    if (u.rad) *x += " rad=\"" + std::to_string(u.rad) + "\"";
    *x += "/></Unit>\n";
  }
  *x += "  </UnitDefinitions>\n";
}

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
       "\"\n    description=\"" + attribute(kModelDescriptionText) + "\"\n    generationTool=\"" +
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
  x += "  <LogCategories>\n";
  for (const LogCategoryName& c : kLogCategories)
    x += std::string("    <Category name=\"") + c.name + "\" description=\"" + attribute(c.description) + "\"/>\n";
  x += "  </LogCategories>\n";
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
