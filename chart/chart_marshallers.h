// The debugger's value marshallers of the three charts: one generic
// implementation per value shape, and each chart's own set under its names.
#pragma once

#include "chart/chart_description.h"

// A new 1x1, 3x1, 6x1 or 3x3 double array holding a copy of the value.
mxArray* value_to_mx(ValueShape shape, const double* value);
// Imports `array` under `name` (real double with the shape's element count, or
// the import's error is raised and the value is left unchanged), stores it at
// `value` and destroys `array`.
void value_from_mx(ValueShape shape, mxArray* array, const char* name, double* value);

// One marshaller function per chart and shape; the chart number only makes
// each chart's marshallers functions of their own.
template <int Chart, ValueShape Shape>
mxArray* chart_value_to_mx(ChartInstance* /*instance*/, const double* value) {
  return value_to_mx(Shape, value);
}
template <int Chart, ValueShape Shape>
void chart_value_from_mx(ChartInstance* /*instance*/, mxArray* array, const char* name,
                         double* value) {
  value_from_mx(Shape, array, name, value);
}

inline constexpr auto& c1_Varnholt_scalar_to_mx = chart_value_to_mx<1, ValueShape::kScalar>;
inline constexpr auto& c1_Varnholt_scalar_from_mx = chart_value_from_mx<1, ValueShape::kScalar>;
inline constexpr auto& c1_Varnholt_vector3_to_mx = chart_value_to_mx<1, ValueShape::kVector3>;

inline constexpr auto& c2_Varnholt_scalar_to_mx = chart_value_to_mx<2, ValueShape::kScalar>;
inline constexpr auto& c2_Varnholt_scalar_from_mx = chart_value_from_mx<2, ValueShape::kScalar>;
inline constexpr auto& c2_Varnholt_vector3_to_mx = chart_value_to_mx<2, ValueShape::kVector3>;
inline constexpr auto& c2_Varnholt_vector3_from_mx = chart_value_from_mx<2, ValueShape::kVector3>;
inline constexpr auto& c2_Varnholt_vector6_to_mx = chart_value_to_mx<2, ValueShape::kVector6>;
inline constexpr auto& c2_Varnholt_matrix3x3_to_mx = chart_value_to_mx<2, ValueShape::kMatrix3x3>;
inline constexpr auto& c2_Varnholt_matrix3x3_from_mx =
    chart_value_from_mx<2, ValueShape::kMatrix3x3>;

inline constexpr auto& c3_Varnholt_scalar_to_mx = chart_value_to_mx<3, ValueShape::kScalar>;
inline constexpr auto& c3_Varnholt_scalar_from_mx = chart_value_from_mx<3, ValueShape::kScalar>;
