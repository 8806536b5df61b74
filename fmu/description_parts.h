// What the 2.0 and 3.0 descriptions say alike: the texts, the units, the log
// categories, and XML text.
#pragma once

#include <string>

namespace fmu {

extern const char* const kGenerationTool;
// What an importer needs to know about the steps (both interfaces).
extern const char* const kModelText;

// Text as an attribute value: the five characters XML reserves, escaped.
std::string attribute(const std::string& text);
// The shortest text that reads back to the same double.
std::string real_text(double v);

// <UnitDefinitions> and <LogCategories>, the same elements in both versions.
void unit_definitions(std::string* x);
void log_categories(std::string* x);

}  // namespace fmu
