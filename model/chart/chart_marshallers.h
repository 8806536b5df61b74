// The debugger's value marshallers of the charts: one implementation per value
// shape, shared by every chart, and the dimensions each shape is registered with.
#pragma once

#include "model/shared/chart_description.h"

// Number of doubles and the dimension list the debugger is given for a shape.
int shape_element_count(ValueShape shape);
int shape_dimension_count(ValueShape shape);
const int* shape_dimensions(ValueShape shape);  // null for a scalar

// A new 1x1, 3x1, 6x1 or 3x3 double array holding a copy of the value.
mxArray* value_to_mx(ValueShape shape, const double* value);
// Imports `array` under `name` (real double with the shape's element count, or
// the import's error is raised and the value is left unchanged), stores it at
// `value` and destroys `array`.
void value_from_mx(ValueShape shape, mxArray* array, const char* name, double* value);

// The marshallers of one shape, in the signatures the runtime calls; the
// instance is not needed to convert a value.
template <ValueShape Shape>
mxArray* shape_to_mx(ChartInstance* /*instance*/, const double* value) {
  return value_to_mx(Shape, value);
}
template <ValueShape Shape>
void shape_from_mx(ChartInstance* /*instance*/, mxArray* array, const char* name, double* value) {
  value_from_mx(Shape, array, name, value);
}
