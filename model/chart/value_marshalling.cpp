// Converting chart values to and from MATLAB arrays for the debugger, and the
// dimensions each value shape is registered with.
#include <cstring>

#include "model/chart/chart_marshallers.h"

namespace {

struct ShapeLayout {
  int elements;
  int dimension_count;  // 0 for a scalar
  int dimensions[2];
};

constexpr ShapeLayout kShapeLayouts[kValueShapeCount] = {
    {1, 0, {0, 0}},  // scalar: 1x1
    {3, 1, {3, 0}},  // 3x1
    {6, 1, {6, 0}},  // 6x1
    {9, 2, {3, 3}},  // 3x3, column by column
};

const ShapeLayout& layout_of(ValueShape shape) { return kShapeLayouts[static_cast<int>(shape)]; }

// The name the runtime gives every array it creates for the debugger.
constexpr char kCreatedArrayName[] = "y";

}  // namespace

int shape_element_count(ValueShape shape) { return layout_of(shape).elements; }
int shape_dimension_count(ValueShape shape) { return layout_of(shape).dimension_count; }
const int* shape_dimensions(ValueShape shape) {
  const ShapeLayout& layout = layout_of(shape);
  return layout.dimension_count == 0 ? nullptr : layout.dimensions;
}

mxArray* value_to_mx(ValueShape shape, const double* value) {
  const ShapeLayout& layout = layout_of(shape);
  double copy[9];
  std::memcpy(copy, value, sizeof(double) * layout.elements);
  const int is_array = layout.dimension_count == 0 ? 0 : 1;
  // The runtime reads only as many dimensions as the count says.
  mxArray* created =
      sfrt_mex_create(kCreatedArrayName, copy, kSfrtDouble, 0, is_array, 0, layout.dimension_count,
                      layout.dimensions[0], layout.dimensions[1]);
  mxArray* result = nullptr;
  sfrt_mex_assign(&result, created, 0);
  return result;
}

void value_from_mx(ValueShape shape, mxArray* array, const char* name, double* value) {
  const ShapeLayout& layout = layout_of(shape);
  const int is_array = layout.dimension_count == 0 ? 0 : 1;
  double imported[9];
  // Imported from the given array itself, not from a reference to it: when the
  // import refuses, nothing made here is left alive, and the value is unchanged.
  sfrt_mex_import(name, array, imported, 1, kSfrtDouble, 0, is_array, 0, layout.dimension_count,
                  layout.dimensions[0], layout.dimensions[1]);
  std::memcpy(value, imported, sizeof(double) * layout.elements);
  sfrt_mex_destroy(&array);
}
