// The vector and rotation kernels of chart 2's decomposition and
// pseudo-inverse, on 3×3 matrices (9 doubles, column-major) and 3-vectors.
//
// Each kernel exists once per combination of operand extents among its
// callers; the extent is the array type, and it is what the index checks test
// against. n is the number of elements, ix0 and iy0 are 1-based start indices.
// The instance only gives the checks their chart and instance numbers.
#pragma once

#include <cstdint>

struct ChartInstance;

// Euclidean norm of x(ix0 … ix0+n−1), scaled against overflow and underflow.
double eml_xnrm2(const ChartInstance* instance, int32_t n, const double (&x)[9], int32_t ix0);
double eml_xnrm2(const ChartInstance* instance, int32_t n, const double (&x)[3], int32_t ix0);

// Σ x(ix0+k)·y(iy0+k), k = 0 … n−1, summed in ascending order from 0.
double eml_xdotc(const ChartInstance* instance, int32_t n, const double (&x)[9], int32_t ix0,
                 const double (&y)[9], int32_t iy0);

// x(ix0 … ix0+n−1) := a·x(…), with no shortcut for a = 0 or 1.
void eml_xscal(const ChartInstance* instance, int32_t n, double a, double (&x)[9], int32_t ix0);
void eml_xscal(const ChartInstance* instance, int32_t n, double a, double (&x)[3], int32_t ix0);

// y(iy0+k) := y(iy0+k) + a·x(ix0+k), k = 0 … n−1; nothing when a == 0.
// In place: x and y are one matrix.
void eml_xaxpy(const ChartInstance* instance, int32_t n, double a, double (&x)[9], int32_t ix0,
               int32_t iy0);
// Matrix columns into a vector.
void eml_xaxpy(const ChartInstance* instance, int32_t n, double a, const double (&x)[9],
               int32_t ix0, double (&y)[3], int32_t iy0);
// A vector into matrix columns.
void eml_xaxpy(const ChartInstance* instance, int32_t n, double a, const double (&x)[3],
               int32_t ix0, double (&y)[9], int32_t iy0);

// The plane rotation of (a, b): on return a holds r, and c·a + s·b = r,
// −s·a + c·b = 0 for the values passed in; b receives drotg's z, unused.
void eml_xrotg(const ChartInstance* instance, double& a, double& b, double& c, double& s);

// Columns at ix0 and iy0 (three elements each) rotated in place.
void eml_xrot(const ChartInstance* instance, double (&x)[9], int32_t ix0, int32_t iy0, double c,
              double s);

// The three elements at ix0 exchanged with those at iy0.
void eml_xswap(const ChartInstance* instance, double (&x)[9], int32_t ix0, int32_t iy0);

// C := A(:, 1:k)·B(:, 1:k)ᵀ; a zero element of B contributes nothing.
void eml_xgemm(const ChartInstance* instance, int32_t k, const double (&A)[9],
               const double (&B)[9], double (&C)[9]);

// |x|, through the host's scalar absolute value.
double eml_scalar_abs(double x);
// a / b, a plain IEEE division with no check.
inline double eml_div(double a, double b) { return a / b; }
// x := √x; a negative x (not −0, not NaN) raises "Coder:toolbox:sqrt_domainError".
void eml_scalar_sqrt(const ChartInstance* instance, double& x);
