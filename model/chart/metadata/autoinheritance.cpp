// Builds a chart's autoinheritance struct from its table of port sizes.
#include "model/chart/metadata/autoinheritance.h"

namespace {

// Every port's type: a built-in double ("base" 10), no fixed-point details.
constexpr double kBaseDouble = 10;

mxArray* port_type() {
  const char* fields[] = {"base", "fixpt"};
  mxArray* type = mxCreateStructMatrix_730(1, 1, 2, fields);
  mxSetField_730(type, 0, "base", mxCreateDoubleScalar(kBaseDouble));
  mxSetField_730(type, 0, "fixpt", mxCreateDoubleMatrix_730(0, 0, mxREAL));
  return type;
}

// A 1xN struct array, one element per port, each with size, type, complexity.
mxArray* ports(const PortSize* sizes, int count) {
  const char* fields[] = {"size", "type", "complexity"};
  mxArray* array = mxCreateStructMatrix_730(1, static_cast<mwSize>(count), 3, fields);
  for (int i = 0; i < count; ++i) {
    mxArray* size = mxCreateDoubleMatrix_730(1, 2, mxREAL);
    double* dims = mxGetPr(size);
    dims[0] = sizes[i].rows;
    dims[1] = sizes[i].columns;
    mxSetField_730(array, static_cast<mwIndex>(i), "size", size);
    mxSetField_730(array, static_cast<mwIndex>(i), "type", port_type());
    mxSetField_730(array, static_cast<mwIndex>(i), "complexity", mxCreateDoubleScalar(0));
  }
  return array;
}

}  // namespace

mxArray* build_autoinheritance_info(const AutoinheritanceLayout& layout) {
  const char* fields[] = {"checksum", "inputs", "parameters", "outputs", "locals"};
  mxArray* info = mxCreateStructMatrix_730(1, 1, 5, fields);
  mxSetField_730(info, 0, "checksum", mxCreateString(layout.interface_checksum));
  mxSetField_730(info, 0, "inputs", ports(layout.inputs, layout.input_count));
  // The charts have no parameters and no locals: present, and empty.
  mxSetField_730(info, 0, "parameters", mxCreateDoubleMatrix_730(0, 0, mxREAL));
  mxSetField_730(info, 0, "outputs", ports(layout.outputs, layout.output_count));
  mxSetField_730(info, 0, "locals", mxCreateDoubleMatrix_730(0, 0, mxREAL));
  return info;
}
