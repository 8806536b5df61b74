// modelDescription.xml of the FMU, written from the variable and unit tables.
#pragma once

#include <string>

namespace fmu {

// The library's file name without ".so", for both interfaces.
extern const char* const kModelIdentifier;

std::string model_description_xml(const std::string& guid);

}  // namespace fmu
