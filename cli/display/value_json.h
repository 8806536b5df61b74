// JSON of a MATLAB array, laid out as MATLAB's jsonencode lays out a value:
// a scalar is a number, a vector a flat array, a matrix an array of its rows
// (an N-d array nests one level per dimension), text a string, a scalar struct
// an object and a struct array an array of objects; a cell is always an array.
//
// Where jsonencode loses information this keeps it: doubles have 17 significant
// digits, NaN, Inf and -Inf are the strings "NaN", "Inf" and "-Inf", a complex
// element is {"re": x, "im": y}, and integers of every class are exact.
#pragma once

#include <string>

#include "host/runtime/mx.h"

namespace display {

// The value as JSON, indented by two spaces per level; arrays of numbers and
// strings stay on one line.
std::string to_json(const mxArray* value);

// A JSON string literal of `text` (bytes outside ASCII as \u00XX).
std::string json_string(const std::string& text);

}  // namespace display
