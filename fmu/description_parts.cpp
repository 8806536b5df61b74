// What the 2.0 and 3.0 descriptions say alike.
#include "fmu/description_parts.h"

#include <charconv>

#include "fmu/log_categories.h"
#include "fmu/model_description.h"
#include "fmu/variables.h"

namespace fmu {

// Builds the XML text of a model description by appending to the caller's string.
// description_start writes from the XML declaration to the default experiment and leaves the root
// element open; variable_start then begins a variable's element and leaves its start tag open, so
// that the caller can add a unit and a start value. Free text goes through attribute and doubles
// through real_text, while tokens and identifiers go in as they are and must need no escaping. No
// state is kept, so the order of calls is the order in the document.
const char* const kGenerationTool = "varnholt export-fmu " VARNHOLT_VERSION;
// What an importer needs to know about the steps, said where every tool
// shows it.
const char* const kModelText =
    "Three-joint arm following a reference point by resolved-rate control: forward kinematics, "
    "the Jacobian's pseudo-inverse and the reference circle, as compiled blocks. "
    "Co-simulation integrates with RK4 at the parameter h: a communication step takes whole steps "
    "of h and, when tc + hc is not a grid time of h, one shortened step that ends on it, where the "
    "grid of h starts anew. Steps that are whole multiples of h (and a last one to the stop time) "
    "give the results of varnholt simulate at h bit for bit; any other step gives results as close "
    "to them as RK4's error at h allows (within 5e-9 rad in q with the defaults), not bit for bit. "
    "Without a stop time co-simulation runs at most 10000000 steps of h (to startTime + 9999999 "
    "h); "
    "a stop time more steps away is refused. Model exchange has no such limit.";

// Works in one pass over the input, so the ampersand of an escape just written is not escaped
// again. Bytes above ASCII go through unchanged, which keeps UTF-8 text whole.
std::string attribute(const std::string& text) {
  std::string out;
  for (char ch : text) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out.push_back(ch);
    }
  }
  return out;
}

// std::to_chars ignores the locale, so the decimal separator is a point as XML needs, and it
// writes no terminating NUL, hence the cut at result.ptr. The shortest form of a double takes at
// most 24 characters, as in -2.2250738585072014e-308, so 32 are enough.
std::string real_text(double v) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, v);
  return std::string(text, result.ptr);
}

namespace {

const char* causality_name(Causality c) {
  switch (c) {
    case Causality::kParameter:
      return "parameter";
    case Causality::kInput:
      return "input";
    case Causality::kOutput:
      return "output";
    case Causality::kIndependent:
      return "independent";
  }
  return "local";
}

const char* variability_name(Variability v) {
  return v == Variability::kFixed ? "fixed" : "continuous";
}

void unit_definitions(std::string* x) {
  *x += "  <UnitDefinitions>\n";
  for (size_t i = 0; i < kUnitCount; ++i) {
    const Unit& u = kUnits[i];
    *x += "    <Unit name=\"" + std::string(u.name) + "\"><BaseUnit";
    // A zero exponent is left out, since FMI reads a missing one as 0: a unit with m 1 and s -1
    // gets just those two attributes.
    if (u.m) *x += " m=\"" + std::to_string(u.m) + "\"";
    if (u.s) *x += " s=\"" + std::to_string(u.s) + "\"";
    if (u.rad) *x += " rad=\"" + std::to_string(u.rad) + "\"";
    *x += "/></Unit>\n";
  }
  *x += "  </UnitDefinitions>\n";
}

void log_categories(std::string* x) {
  *x += "  <LogCategories>\n";
  // The names come from the table that Logger::set_debug_logging compares with, so a category
  // offered here is one it accepts.
  for (const LogCategoryName& c : kLogCategories)
    *x += std::string("    <Category name=\"") + c.name + "\" description=\"" +
          attribute(c.description) + "\"/>\n";
  *x += "  </LogCategories>\n";
}

}  // namespace

void description_start(const DescriptionStart& start, std::string* x) {
  *x += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  *x += std::string("<fmiModelDescription fmiVersion=\"") + start.version +
        "\" modelName=\"Varnholt\" " + start.token_attribute + "=\"" + start.token +
        "\"\n    description=\"" + attribute(start.description) + "\"\n    generationTool=\"" +
        kGenerationTool +
        "\" version=\"" VARNHOLT_VERSION "\" variableNamingConvention=\"structured\"" +
        start.more_root_attributes + ">\n";
  *x += std::string("  <ModelExchange modelIdentifier=\"") + kModelIdentifier + "\" " +
        start.model_exchange + "/>\n";
  *x += std::string("  <CoSimulation modelIdentifier=\"") + kModelIdentifier + "\" " +
        start.co_simulation + "/>\n";
  // The FMI schemas fix the order of these elements: interfaces, units, log categories, default
  // experiment.
  unit_definitions(x);
  log_categories(x);
  *x += "  <DefaultExperiment startTime=\"" + real_text(kDefaultStartTime) + "\" stopTime=\"" +
        real_text(kDefaultStopTime) + "\" stepSize=\"" + real_text(kDefaultStepSize) + "\"/>\n";
}

void variable_start(const char* element, std::string_view name, unsigned ref, const Variable& v,
                    const char* description, std::string* x) {
  *x += std::string("    <") + element + " name=\"" + attribute(std::string(name)) +
        "\" valueReference=\"" + std::to_string(ref) + "\" causality=\"" +
        causality_name(v.causality) + "\" variability=\"" + variability_name(v.variability) + "\"";
  // FMI allows no initial on an input. For a parameter, exact calls for a start value; for an
  // output, calculated forbids one; has_start answers to match.
  if (v.causality == Causality::kParameter) *x += " initial=\"exact\"";
  if (v.causality == Causality::kOutput) *x += " initial=\"calculated\"";
  *x += " description=\"" + attribute(description) + "\"";
}

std::string unit_attribute(const Variable& v) {
  return v.type != Type::kBoolean && v.unit ? " unit=\"" + std::string(v.unit) + "\"" : "";
}

bool has_start(const Variable& v) {
  return v.causality == Causality::kParameter || v.causality == Causality::kInput;
}

std::string start_text(const Variable& v) {
  // A Boolean's start is held as a number too: 0 gives false, anything else true.
  return v.type == Type::kBoolean ? (v.start != 0 ? "true" : "false") : real_text(v.start);
}

}  // namespace fmu
