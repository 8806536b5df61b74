// MATLAB arrays: the value type the model library exchanges with its host.
//
// The host owns the representation; the model library sees an opaque handle and
// the functions below, which it imports by name. Every array is counted by the
// host (see host_session.h), so tests can prove that nothing leaked.
#pragma once

#include "host/runtime/host_api.h"

#include <cstddef>
#include <cstdint>

struct mxArray_tag;
typedef struct mxArray_tag mxArray;

typedef std::size_t mwSize;
typedef std::size_t mwIndex;

// Class codes as the host numbers them (a uint32 array is class 13).
enum mxClassID {
  mxUNKNOWN_CLASS = 0,
  mxCELL_CLASS = 1,
  mxSTRUCT_CLASS = 2,
  mxLOGICAL_CLASS = 3,
  mxCHAR_CLASS = 4,
  mxVOID_CLASS = 5,
  mxDOUBLE_CLASS = 6,
  mxSINGLE_CLASS = 7,
  mxINT8_CLASS = 8,
  mxUINT8_CLASS = 9,
  mxINT16_CLASS = 10,
  mxUINT16_CLASS = 11,
  mxINT32_CLASS = 12,
  mxUINT32_CLASS = 13,
  mxINT64_CLASS = 14,
  mxUINT64_CLASS = 15,
  mxFUNCTION_CLASS = 16,
  // Host-private: an array that carries a block record (the second result slot
  // of a host run-time call). Never visible to MATLAB code.
  mxBLOCK_CLASS = 100,
};

enum mxComplexity { mxREAL = 0, mxCOMPLEX = 1 };

VARNHOLT_HOST_API_BEGIN
extern "C" {

// --- creation (a new array belongs to the caller) ---
mxArray* mxCreateDoubleMatrix_730(mwSize m, mwSize n, mxComplexity complexity);
mxArray* mxCreateDoubleScalar(double value);
mxArray* mxCreateString(const char* text);
mxArray* mxCreateCharArray_730(mwSize ndim, const mwSize* dims);
mxArray* mxCreateLogicalScalar(bool value);
mxArray* mxCreateLogicalArray_730(mwSize ndim, const mwSize* dims);  // all false
mxArray* mxCreateNumericMatrix_730(mwSize m, mwSize n, mxClassID cls, mxComplexity complexity);
mxArray* mxCreateNumericArray_700(mwSize ndim, const mwSize* dims, mxClassID cls,
                                  mxComplexity complexity);
mxArray* mxCreateStructMatrix_730(mwSize m, mwSize n, int nfields, const char** fieldnames);
mxArray* mxCreateStructArray_700(mwSize ndim, const mwSize* dims, int nfields,
                                 const char** fieldnames);
mxArray* mxCreateCellMatrix_700(mwSize m, mwSize n);
mxArray* mxDuplicateArray(const mxArray* a);

// --- release ---
void mxDestroyArray(mxArray* a);  // null is ignored; destroys contents too
void* mxMalloc(std::size_t n);
void* mxCalloc(std::size_t n, std::size_t size);
void mxFree(void* p);  // frees mxMalloc/mxCalloc/mxArrayToString memory

// --- reading ---
mxClassID mxGetClassID(const mxArray* a);
const char* mxGetClassName(const mxArray* a);
bool mxIsChar(const mxArray* a);
bool mxIsDouble(const mxArray* a);
bool mxIsNumeric(const mxArray* a);
bool mxIsComplex(const mxArray* a);
bool mxIsStruct(const mxArray* a);
bool mxIsCell(const mxArray* a);
bool mxIsLogical(const mxArray* a);
bool mxIsEmpty(const mxArray* a);
mwSize mxGetM(const mxArray* a);
mwSize mxGetN(const mxArray* a);  // product of dimensions 2..ndim
mwSize mxGetNumberOfDimensions(const mxArray* a);
const mwSize* mxGetDimensions(const mxArray* a);
mwSize mxGetNumberOfElements(const mxArray* a);
mwSize mxGetElementSize(const mxArray* a);
double* mxGetPr(const mxArray* a);  // real part of a double array, else null
double* mxGetPi(const mxArray* a);  // imaginary part, null when real
void* mxGetData(
    const mxArray* a);  // real part of any numeric/char/logical array (chars: one byte each)
void* mxGetImagData(const mxArray* a);
double mxGetScalar(const mxArray* a);  // first element converted to double; 0 when empty
// Copies at most buflen-1 characters and terminates; gives 0 on success, 1 when
// the array is not char or the text did not fit (the copy is then cut).
int mxGetString_730(const mxArray* a, char* buf, mwSize buflen);
int mxGetString_700(const mxArray* a, char* buf, mwSize buflen);
char* mxArrayToString(const mxArray* a);  // allocated copy (mxFree it); null if not char

// --- cells ---
mxArray* mxGetCell_700(const mxArray* cell, mwIndex i);
// The setters take the value over; the value the slot held before is the
// caller's again (destroy it, or it leaks), as on the platform.
void mxSetCell_700(mxArray* cell, mwIndex i, mxArray* value);

// --- struct fields ---
int mxGetNumberOfFields(const mxArray* s);
const char* mxGetFieldNameByNumber(const mxArray* s, int n);
int mxGetFieldNumber(const mxArray* s, const char* name);  // -1 when absent
int mxAddField(mxArray* s, const char* name);              // gives the field number, -1 on failure
mxArray* mxGetField_700(const mxArray* s, mwIndex i, const char* name);
mxArray* mxGetFieldByNumber_700(const mxArray* s, mwIndex i, int n);
void mxSetField_730(mxArray* s, mwIndex i, const char* name, mxArray* value);
void mxSetFieldByNumber_700(mxArray* s, mwIndex i, int n, mxArray* value);

}  // extern "C"
VARNHOLT_HOST_API_END
