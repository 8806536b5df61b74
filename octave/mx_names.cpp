// The array functions by the names the library's objects call them
// (mxCreateDoubleMatrix_730, mxGetCell_700, …), answered by Octave's functions
// of the plain names. Octave's other array and MEX functions have the
// library's names already and are taken as they are. Octave's sizes are
// signed 64-bit words where ours are unsigned: the same registers, and never
// a size beyond the signed range.
#include "host/runtime/host_api.h"
#include "host/runtime/mx.h"

extern "C" {

// Octave's own functions (liboctinterp), declared over our array type.
mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity complexity);
mxArray* mxCreateCharArray(mwSize ndim, const mwSize* dims);
mxArray* mxCreateLogicalArray(mwSize ndim, const mwSize* dims);
mxArray* mxCreateNumericMatrix(mwSize m, mwSize n, mxClassID cls, mxComplexity complexity);
mxArray* mxCreateNumericArray(mwSize ndim, const mwSize* dims, mxClassID cls,
                              mxComplexity complexity);
mxArray* mxCreateStructMatrix(mwSize m, mwSize n, int nfields, const char** fieldnames);
mxArray* mxCreateStructArray(mwSize ndim, const mwSize* dims, int nfields, const char** fieldnames);
mxArray* mxCreateCellMatrix(mwSize m, mwSize n);
int mxGetString(const mxArray* a, char* buf, mwSize buflen);
mxArray* mxGetCell(const mxArray* cell, mwIndex i);
void mxSetCell(mxArray* cell, mwIndex i, mxArray* value);
mxArray* mxGetField(const mxArray* s, mwIndex i, const char* name);
mxArray* mxGetFieldByNumber(const mxArray* s, mwIndex i, int n);
void mxSetField(mxArray* s, mwIndex i, const char* name, mxArray* value);
void mxSetFieldByNumber(mxArray* s, mwIndex i, int n, mxArray* value);

}  // extern "C"

VARNHOLT_HOST_API_BEGIN
extern "C" {

mxArray* mxCreateDoubleMatrix_730(mwSize m, mwSize n, mxComplexity complexity) {
  return mxCreateDoubleMatrix(m, n, complexity);
}
mxArray* mxCreateCharArray_730(mwSize ndim, const mwSize* dims) {
  return mxCreateCharArray(ndim, dims);
}
mxArray* mxCreateLogicalArray_730(mwSize ndim, const mwSize* dims) {
  return mxCreateLogicalArray(ndim, dims);
}
mxArray* mxCreateNumericMatrix_730(mwSize m, mwSize n, mxClassID cls, mxComplexity complexity) {
  return mxCreateNumericMatrix(m, n, cls, complexity);
}
mxArray* mxCreateNumericArray_700(mwSize ndim, const mwSize* dims, mxClassID cls,
                                  mxComplexity complexity) {
  return mxCreateNumericArray(ndim, dims, cls, complexity);
}
mxArray* mxCreateStructMatrix_730(mwSize m, mwSize n, int nfields, const char** fieldnames) {
  return mxCreateStructMatrix(m, n, nfields, fieldnames);
}
mxArray* mxCreateStructArray_700(mwSize ndim, const mwSize* dims, int nfields,
                                 const char** fieldnames) {
  return mxCreateStructArray(ndim, dims, nfields, fieldnames);
}
mxArray* mxCreateCellMatrix_700(mwSize m, mwSize n) { return mxCreateCellMatrix(m, n); }
int mxGetString_730(const mxArray* a, char* buf, mwSize buflen) {
  return mxGetString(a, buf, buflen);
}
int mxGetString_700(const mxArray* a, char* buf, mwSize buflen) {
  return mxGetString(a, buf, buflen);
}
mxArray* mxGetCell_700(const mxArray* cell, mwIndex i) { return mxGetCell(cell, i); }
void mxSetCell_700(mxArray* cell, mwIndex i, mxArray* value) { mxSetCell(cell, i, value); }
mxArray* mxGetField_700(const mxArray* s, mwIndex i, const char* name) {
  return mxGetField(s, i, name);
}
mxArray* mxGetFieldByNumber_700(const mxArray* s, mwIndex i, int n) {
  return mxGetFieldByNumber(s, i, n);
}
void mxSetField_730(mxArray* s, mwIndex i, const char* name, mxArray* value) {
  mxSetField(s, i, name, value);
}
void mxSetFieldByNumber_700(mxArray* s, mwIndex i, int n, mxArray* value) {
  mxSetFieldByNumber(s, i, n, value);
}

}  // extern "C"
VARNHOLT_HOST_API_END
