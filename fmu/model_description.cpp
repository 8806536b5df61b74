// Writing modelDescription.xml.
#include "fmu/model_description.h"

#include <vector>

#include "fmu/description_parts.h"
#include "fmu/variables.h"

namespace fmu {

// Builds the XML text of the model description by appending to one string, which the section
// helpers receive by pointer. The variable and unit tables drive the content: each row becomes one
// element, and the loop over the variables also collects the indices of outputs and derivatives
// for the model structure written after it. Variable names and descriptions pass through attribute
// and doubles through real_text before they enter the text. The sections must keep their order,
// because the FMI 2.0 schema fixes the sequence of the child elements.
const char* const kModelIdentifier = "Varnholt";

namespace {

void scalar_variable(const Variable& v, unsigned ref, std::string* x) {
  variable_start("ScalarVariable", v.name, ref, v, v.description, x);
  *x += ">\n      ";
  *x += v.type == Type::kBoolean ? "<Boolean" : "<Real";
  *x += unit_attribute(v);
  if (v.derivative_of >= 0) *x += " derivative=\"" + std::to_string(v.derivative_of + 1) + "\"";
  if (has_start(v)) *x += " start=\"" + start_text(v) + "\"";
  *x += "/>\n    </ScalarVariable>\n";
}

void unknowns(const char* element, const std::vector<size_t>& indices, std::string* x) {
  *x += std::string("    <") + element + ">\n";
  for (size_t i : indices) *x += "      <Unknown index=\"" + std::to_string(i) + "\"/>\n";
  *x += std::string("    </") + element + ">\n";
}

}  // namespace

std::string model_description_xml(const std::string& guid) {
  std::string x;
  // The FMU never calls the importer's allocateMemory and freeMemory (its
  // memory is the C++ runtime's): it says so, and an importer may pass null.
  description_start(
      {"2.0", "guid", guid, kModelText, " numberOfEventIndicators=\"0\"",
       "completedIntegratorStepNotNeeded=\"true\" canNotUseMemoryManagementFunctions=\"true\" "
       "canGetAndSetFMUstate=\"true\" canSerializeFMUstate=\"true\"",
       "canHandleVariableCommunicationStepSize=\"true\" "
       "canNotUseMemoryManagementFunctions=\"true\" "
       "canGetAndSetFMUstate=\"true\" canSerializeFMUstate=\"true\""},
      &x);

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
