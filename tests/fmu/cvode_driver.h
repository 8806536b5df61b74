// SUNDIALS CVODE (variable step, BDF, dense Newton) over a few states, as the
// model-exchange tests of both FMUs drive it: made from the initial states,
// a right-hand side and its user data, the tolerances; advance(t) integrates
// on to t (at most 100000 steps), the states there are states().
#pragma once

#include <cvode/cvode.h>
#include <nvector/nvector_serial.h>
#include <sunlinsol/sunlinsol_dense.h>
#include <sunmatrix/sunmatrix_dense.h>

#include <cstddef>

namespace fmutest {

class CvodeDriver {
 public:
  CvodeDriver(const double* initial, size_t n, CVRhsFn rhs, void* user, double rtol, double atol) {
    if (SUNContext_Create(nullptr, &context_) != 0) return;
    const auto length = static_cast<sunindextype>(n);
    y_ = N_VNew_Serial(length, context_);
    for (size_t i = 0; i < n; ++i) N_VGetArrayPointer(y_)[i] = initial[i];
    cvode_ = CVodeCreate(CV_BDF, context_);
    jacobian_ = SUNDenseMatrix(length, length, context_);
    solver_ = SUNLinSol_Dense(y_, jacobian_, context_);
    ok_ = CVodeInit(cvode_, rhs, 0.0, y_) == CV_SUCCESS &&
          CVodeSetUserData(cvode_, user) == CV_SUCCESS &&
          CVodeSStolerances(cvode_, rtol, atol) == CV_SUCCESS &&
          CVodeSetLinearSolver(cvode_, solver_, jacobian_) == CV_SUCCESS &&
          CVodeSetMaxNumSteps(cvode_, 100000) == CV_SUCCESS;
  }
  ~CvodeDriver() {
    if (cvode_) CVodeFree(&cvode_);
    if (solver_) SUNLinSolFree(solver_);
    if (jacobian_) SUNMatDestroy(jacobian_);
    if (y_) N_VDestroy(y_);
    if (context_) SUNContext_Free(&context_);
  }
  CvodeDriver(const CvodeDriver&) = delete;
  CvodeDriver& operator=(const CvodeDriver&) = delete;

  bool ok() const { return ok_; }
  // CVode's flag (CV_SUCCESS); *reached is the time it got to.
  int advance(double t, double* reached) { return CVode(cvode_, t, y_, reached, CV_NORMAL); }
  double* states() const { return N_VGetArrayPointer(y_); }
  long steps() const {
    long n = 0;
    CVodeGetNumSteps(cvode_, &n);
    return n;
  }
  long evaluations() const {
    long n = 0;
    CVodeGetNumRhsEvals(cvode_, &n);
    return n;
  }

 private:
  SUNContext context_ = nullptr;
  N_Vector y_ = nullptr;
  void* cvode_ = nullptr;
  SUNMatrix jacobian_ = nullptr;
  SUNLinearSolver solver_ = nullptr;
  bool ok_ = false;
};

}  // namespace fmutest
