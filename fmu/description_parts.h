// What the 2.0 and 3.0 descriptions say alike: the texts, the units, the log
// categories, the default experiment, a variable's common attributes, and
// XML text.
#pragma once

#include <string>
#include <string_view>

#include "fmu/variables.h"

namespace fmu {

extern const char* const kGenerationTool;
// What an importer needs to know about the steps (both interfaces).
extern const char* const kModelText;

// Text as an attribute value: the five characters XML reserves, escaped.
std::string attribute(const std::string& text);
// The shortest text that reads back to the same double.
std::string real_text(double v);

// What comes before <ModelVariables>: the XML declaration, the root's start
// tag, the two interfaces' elements, <UnitDefinitions>, <LogCategories> and
// <DefaultExperiment>.
struct DescriptionStart {
  const char* version;          // fmiVersion
  const char* token_attribute;  // "guid" (2.0), "instantiationToken" (3.0)
  std::string token;
  std::string description;           // the root's description, as text
  const char* more_root_attributes;  // after variableNamingConvention, each after a space
  const char* model_exchange;        // the interfaces' attributes after modelIdentifier
  const char* co_simulation;
};
void description_start(const DescriptionStart& start, std::string* x);

// A variable's element up to its description: `    <element name="..."
// valueReference="..." causality="..." variability="..." [initial="..."]
// description="..."`, then the caller goes on.
void variable_start(const char* element, std::string_view name, unsigned ref, const Variable& v,
                    const char* description, std::string* x);
// ` unit="..."` of a Float64 (2.0: Real) variable that has a unit, else nothing.
std::string unit_attribute(const Variable& v);
// Whether the description gives the variable a start value, and its text.
bool has_start(const Variable& v);
std::string start_text(const Variable& v);

}  // namespace fmu
