// modelDescription.xml of the FMU, written from the variable and unit tables.
#pragma once

#include <string>
#include <vector>

#include "fmu/variables.h"

namespace fmu {

// The library's file name without ".so", for both interfaces.
extern const char* const kModelIdentifier;

std::string model_description_xml(const std::string& guid);

// The 3.0 description: the same variables as arrays, for the instantiation
// token `token` (the GUID of the 2.0 description).
std::string model_description3_xml(const std::string& token);
// The 3.0 face's variables, in value-reference order.
std::vector<ArrayVariable> array_variables();

}  // namespace fmu
