// Chart 2's dense linear algebra: the pseudo-inverse of a 3×3 matrix through
// its singular value decomposition. Matrices are 9 doubles, column-major.
#pragma once

#include "model/linalg/run_time_checks.h"

// X := the Moore–Penrose pseudo-inverse of A. A matrix with an infinite or NaN
// element raises "Coder:MATLAB:svd_matrixWithNaNInf"; a decomposition that
// does not converge raises "Coder:MATLAB:svd_NoConvergence". Neither returns.
void pinv(const CheckSite& site, const double (&A)[9], double (&X)[9]);

// A = U·diag(S)·Vᵀ with U, V orthogonal and S(1) ≥ S(2) ≥ S(3) ≥ 0 (the
// LINPACK decomposition: Householder bidiagonalization, then implicitly
// shifted QR sweeps). A is not changed. 75 sweeps without a converged value
// raise "Coder:MATLAB:svd_NoConvergence" and do not return.
void eml_xgesvd(const CheckSite& site, const double (&A)[9], double (&U)[9], double (&S)[3],
                double (&V)[9]);

// What one decomposition did, pass by pass of its main loop.
struct SvdStats {
  int sweeps = 0;               // shifted QR sweeps in all
  int sweeps_before_first = 0;  // sweeps before the first value converged
  int deflations = 0;           // passes that deflated a negligible last value
  int splits = 0;               // passes that split at a negligible inner value
  int convergences = 0;         // passes that took a converged value (3 in the end)
};

// The same decomposition, counting into `stats` (for tests and measurements;
// the computation is the same).
void eml_xgesvd(const CheckSite& site, const double (&A)[9], double (&U)[9], double (&S)[3],
                double (&V)[9], SvdStats& stats);
