// eml_xgesvd: the LINPACK singular value decomposition (dsvdc) of a 3×3
// matrix, both U and V wanted: Householder reduction to upper bidiagonal form,
// accumulation of the transformations, sign normalization, then implicitly
// shifted QR sweeps with deflation and splitting, and a final sign fix and
// ordering of each converged value.
//
// Accuracy: for finite input whose elements all lie below 2^1021 in
// magnitude, U·diag(s)·Vᵀ reproduces A to a few eps·‖A‖ and U, V are
// orthogonal to a few eps. The bound keeps the algorithm's own intermediates
// finite: the bidiagonal's values (up to ‖A‖, at most 3·max|a(i,j)|) and the
// rotation generator's sum of two of them. From about 2^1022 on they can
// overflow: values come out infinite or NaN, or the sweeps never converge and
// the sweep limit raises. NaN input is the caller's to reject; if it gets
// here, the sweeps never converge and the sweep limit raises.
//
// Every operation is one rounded IEEE operation in the order written (the
// build forbids fused multiply-adds); every quotient is taken through
// eml_div, every absolute value through eml_scalar_abs.
#include "model/linalg/kernels.h"
#include "model/linalg/linalg.h"
#include "model/linalg/run_time_checks.h"
#include "model/linalg/scalar_math.h"

namespace {

constexpr const char* kSvdNoConvergence = "Coder:MATLAB:svd_NoConvergence";

constexpr double kEps = 2.220446049250313e-16;        // 2^-52
constexpr double kRealMin = 2.2250738585072014e-308;  // 2^-1022
// Sweeps allowed since the last converged value.
constexpr int32_t kSweepLimit = 75;
// After this many sweeps without convergence the split test also accepts a
// superdiagonal element negligible against the whole matrix.
constexpr int32_t kLateSweeps = 20;

// What the main loop found on one pass.
enum class Pass { kDeflate = 1, kSplit = 2, kSweep = 3, kConverged = 4 };

// Counting for the stats overload; the normal path counts nothing.
struct NoCount {
  void pass(Pass) {}
};
struct Count {
  SvdStats* stats;
  void pass(Pass pass) {
    switch (pass) {
      case Pass::kDeflate:
        ++stats->deflations;
        break;
      case Pass::kSplit:
        ++stats->splits;
        break;
      case Pass::kSweep:
        ++stats->sweeps;
        break;
      case Pass::kConverged:
        if (stats->convergences == 0) stats->sweeps_before_first = stats->sweeps;
        ++stats->convergences;
        break;
    }
  }
};

// The shift computation's scale: the largest of its five values, in order,
// starting from the first that is not NaN and replaced only by a strictly
// greater later one.
inline double largest_of_five(const CheckSite& site, const double (&values)[5]) {
  int32_t ix = 1;
  double largest = at(site, values, 1);
  if (math_is_nan(largest)) {
    eml_int_forloop_overflow_check(site, kFixedBoundsLoop);
    for (int32_t k = 2; k <= 5; ++k) {
      ix = k;
      if (!math_is_nan(at(site, values, k))) {
        largest = at(site, values, k);
        break;
      }
    }
  }
  if (ix < 5) {
    eml_int_forloop_overflow_check(site, ascending_loop_overflows(ix + 1, 5));
    for (int32_t k = ix + 1; k <= 5; ++k) {
      if (at(site, values, k) > largest) largest = at(site, values, k);
    }
  }
  return largest;
}

// The decomposition's working arrays: A's copy, reduced in place; the
// bidiagonal's diagonal s and superdiagonal e (e(k) couples s(k) and s(k+1));
// the row reflection's scratch; and V, accumulated here and copied out at the
// end. U is built in the caller's array.
struct Work {
  double A[9];
  double s[3];
  double e[3];
  double work[3];
  double V[9];
};

// The steps of decompose, in order: one function each, shared by both of its
// instantiations. They stay out of line: forcing them inline made the code a
// fifth larger and the decomposition slower.

// Step 1: the working copy of A; U, V, s, e and the scratch start at zero.
void start_work(const CheckSite& site, const double (&A_in)[9], double (&U)[9], Work& w) {
  eml_int_forloop_overflow_check(site, kFixedBoundsLoop);
  for (int32_t k = 1; k <= 9; ++k) {
    at(site, w.A, k) = at(site, A_in, k);
    at(site, U, k) = 0.0;
    at(site, w.V, k) = 0.0;
  }
  eml_int_forloop_overflow_check(site, kFixedBoundsLoop);
  for (int32_t k = 1; k <= 3; ++k) {
    at(site, w.s, k) = 0.0;
    at(site, w.e, k) = 0.0;
    at(site, w.work, k) = 0.0;
  }
}

// Step 2, column q (1 or 2): the column reflection of rows q … 3, applied to
// the columns after q, whose row q becomes e; U's column q keeps it.
void reflect_column(const CheckSite& site, int32_t q, double (&U)[9], Work& w) {
  const int32_t qq = q + 3 * (q - 1);  // the diagonal position (q, q)
  const int32_t nq = 4 - q;            // rows q … 3
  double nrm = eml_xnrm2(site, nq, w.A, qq);
  if (nrm > 0.0) {
    // A zero diagonal takes the positive sign.
    if (at(site, w.A, qq) < 0.0) {
      at(site, w.s, q) = -nrm;
    } else {
      at(site, w.s, q) = nrm;
    }
    eml_xscal(site, nq, eml_div(1.0, at(site, w.s, q)), w.A, qq);
    at(site, w.A, qq) = at(site, w.A, qq) + 1.0;
    at(site, w.s, q) = -at(site, w.s, q);
  } else {
    at(site, w.s, q) = 0.0;
  }
  eml_int_forloop_overflow_check(site, ascending_loop_overflows(q + 1, 3));
  for (int32_t j = q + 1; j <= 3; ++j) {
    const int32_t qj = q + 3 * (j - 1);
    if (at(site, w.s, q) != 0.0) {
      double t = eml_xdotc(site, nq, w.A, qq, w.A, qj);
      t = -eml_div(t, at(site, w.A, q, q));
      eml_xaxpy(site, nq, t, w.A, qq, qj);
    }
    at(site, w.e, j) = at(site, w.A, q, j);
  }
  eml_int_forloop_overflow_check(site, ascending_loop_overflows(q, 3));
  for (int32_t i = q; i <= 3; ++i) at(site, U, i, q) = at(site, w.A, i, q);
}

// Step 2, after column 1: the row reflection, acting on e(2), e(3) and rows
// 2 … 3 of columns 2 … 3; V's column 1 keeps it.
void reflect_first_row(const CheckSite& site, Work& w) {
  const double nrm = eml_xnrm2(site, 2, w.e, 2);
  if (nrm != 0.0) {
    if (at(site, w.e, 2) < 0.0) {
      at(site, w.e, 1) = -nrm;
    } else {
      at(site, w.e, 1) = nrm;
    }
    eml_xscal(site, 2, eml_div(1.0, at(site, w.e, 1)), w.e, 2);
    at(site, w.e, 2) = at(site, w.e, 2) + 1.0;
  } else {
    at(site, w.e, 1) = 0.0;
  }
  // Negated after both branches (the column step negates only inside).
  at(site, w.e, 1) = -at(site, w.e, 1);
  if (at(site, w.e, 1) != 0.0) {
    eml_int_forloop_overflow_check(site, kFixedBoundsLoop);
    for (int32_t i = 2; i <= 3; ++i) at(site, w.work, i) = 0.0;
    eml_int_forloop_overflow_check(site, kFixedBoundsLoop);
    for (int32_t j = 2; j <= 3; ++j) {
      eml_xaxpy(site, 2, at(site, w.e, j), w.A, 2 + 3 * (j - 1), w.work, 2);
    }
    eml_int_forloop_overflow_check(site, kFixedBoundsLoop);
    for (int32_t j = 2; j <= 3; ++j) {
      eml_xaxpy(site, 2, eml_div(-at(site, w.e, j), at(site, w.e, 2)), w.work, 2, w.A,
                2 + 3 * (j - 1));
    }
  }
  eml_int_forloop_overflow_check(site, kFixedBoundsLoop);
  for (int32_t i = 2; i <= 3; ++i) at(site, w.V, i, 1) = at(site, w.e, i);
}

// Step 2: Householder reduction. Column reflections for q = 1, 2; the row
// reflection for q = 1 only.
void reduce_to_bidiagonal(const CheckSite& site, double (&U)[9], Work& w) {
  eml_int_forloop_overflow_check(site, kFixedBoundsLoop);
  for (int32_t q = 1; q <= 2; ++q) {
    reflect_column(site, q, U, w);
    if (q == 1) reflect_first_row(site, w);
  }
}

// Step 3: the final bidiagonal.
void take_last_bidiagonal_elements(const CheckSite& site, Work& w) {
  at(site, w.s, 3) = at(site, w.A, 3, 3);
  at(site, w.e, 2) = at(site, w.A, 2, 3);
  at(site, w.e, 3) = 0.0;
}

// Step 4: U from the column reflections, last column first.
void accumulate_u(const CheckSite& site, double (&U)[9], Work& w) {
  eml_int_forloop_overflow_check(site, kFixedBoundsLoop);
  for (int32_t i = 1; i <= 3; ++i) at(site, U, i, 3) = 0.0;
  at(site, U, 3, 3) = 1.0;
  eml_int_forloop_overflow_check(site, kFixedBoundsLoop);
  for (int32_t q = 2; q >= 1; --q) {
    const int32_t qq = q + 3 * (q - 1);
    if (at(site, w.s, q) != 0.0) {
      eml_int_forloop_overflow_check(site, ascending_loop_overflows(q + 1, 3));
      for (int32_t j = q + 1; j <= 3; ++j) {
        const int32_t qj = q + 3 * (j - 1);
        double t = eml_xdotc(site, 4 - q, U, qq, U, qj);
        t = -eml_div(t, at(site, U, qq));
        eml_xaxpy(site, 4 - q, t, U, qq, qj);
      }
      eml_int_forloop_overflow_check(site, ascending_loop_overflows(q, 3));
      for (int32_t i = q; i <= 3; ++i) at(site, U, i, q) = -at(site, U, i, q);
      at(site, U, q, q) = at(site, U, q, q) + 1.0;
      eml_int_forloop_overflow_check(site, ascending_loop_overflows(1, q - 1));
      for (int32_t i = 1; i <= q - 1; ++i) at(site, U, i, q) = 0.0;
    } else {
      eml_int_forloop_overflow_check(site, kFixedBoundsLoop);
      for (int32_t i = 1; i <= 3; ++i) at(site, U, i, q) = 0.0;
      at(site, U, q, q) = 1.0;
    }
  }
}

// Step 5: V from the row reflection, last column first.
void accumulate_v(const CheckSite& site, Work& w) {
  eml_int_forloop_overflow_check(site, kFixedBoundsLoop);
  for (int32_t q = 3; q >= 1; --q) {
    if (q == 1 && at(site, w.e, 1) != 0.0) {
      eml_int_forloop_overflow_check(site, kFixedBoundsLoop);
      for (int32_t j = 2; j <= 3; ++j) {
        const int32_t qj = 2 + 3 * (j - 1);
        double t = eml_xdotc(site, 2, w.V, 2, w.V, qj);
        t = -eml_div(t, at(site, w.V, 2, 1));
        eml_xaxpy(site, 2, t, w.V, 2, qj);
      }
    }
    eml_int_forloop_overflow_check(site, kFixedBoundsLoop);
    for (int32_t i = 1; i <= 3; ++i) at(site, w.V, i, q) = 0.0;
    at(site, w.V, q, q) = 1.0;
  }
}

// Step 6: make the bidiagonal non-negative, carrying each sign into U or V.
void make_bidiagonal_nonnegative(const CheckSite& site, double (&U)[9], Work& w) {
  eml_int_forloop_overflow_check(site, kFixedBoundsLoop);
  for (int32_t q = 1; q <= 3; ++q) {
    if (at(site, w.s, q) != 0.0) {
      const double rt = eml_scalar_abs(at(site, w.s, q));
      const double r = eml_div(at(site, w.s, q), rt);
      at(site, w.s, q) = rt;
      if (q < 3) at(site, w.e, q) = eml_div(at(site, w.e, q), r);
      eml_xscal(site, 3, r, U, 3 * (q - 1) + 1);
    }
    if (q < 3 && at(site, w.e, q) != 0.0) {
      const double rt = eml_scalar_abs(at(site, w.e, q));
      const double r = eml_div(rt, at(site, w.e, q));
      at(site, w.e, q) = rt;
      at(site, w.s, q + 1) = at(site, w.s, q + 1) * r;
      eml_xscal(site, 3, r, w.V, 3 * q + 1);
    }
  }
}

// Step 7: the scale of the late-sweep split test, the bidiagonal's largest
// magnitude. math_max is the platform's maximum, inline (scalar_math.h): b
// when b > a, else a. A NaN |s(i)| makes the inner maximum NaN and the outer
// one keeps snorm, so a NaN never enters snorm.
double largest_bidiagonal_magnitude(const CheckSite& site, const Work& w) {
  double snorm = 0.0;
  eml_int_forloop_overflow_check(site, kFixedBoundsLoop);
  for (int32_t i = 1; i <= 3; ++i) {
    snorm = math_max(snorm,
                     math_max(eml_scalar_abs(at(site, w.s, i)), eml_scalar_abs(at(site, w.e, i))));
  }
  return snorm;
}

// Step 8, each pass: the lowest split point, the q below m whose e(q) is
// negligible against its neighbours (set to zero), or 0.
int32_t lowest_split_point(const CheckSite& site, Work& w, int32_t m, int32_t iter, double tiny,
                           double snorm) {
  int32_t q = m - 1;
  while (q != 0) {
    const double test0 = eml_scalar_abs(at(site, w.s, q)) + eml_scalar_abs(at(site, w.s, q + 1));
    const double ztest0 = eml_scalar_abs(at(site, w.e, q));
    if (ztest0 <= kEps * test0 || ztest0 <= tiny ||
        (iter > kLateSweeps && ztest0 <= kEps * snorm)) {
      at(site, w.e, q) = 0.0;
      break;
    }
    q = q - 1;
  }
  return q;
}

// Step 8, each pass: what the pass does with rows q+1 … m, q the split point.
// It looks for a negligible diagonal element there (no late-sweep test); for a
// split, q becomes that element's row.
Pass choose_pass(const CheckSite& site, Work& w, int32_t m, int32_t& q, double tiny) {
  if (q == m - 1) return Pass::kConverged;
  int32_t qs = m;
  while (qs != q) {
    double test = 0.0;
    if (qs < m) test = eml_scalar_abs(at(site, w.e, qs));
    if (qs > q + 1) test = test + eml_scalar_abs(at(site, w.e, qs - 1));
    const double ztest = eml_scalar_abs(at(site, w.s, qs));
    if (ztest <= kEps * test || ztest <= tiny) {
      at(site, w.s, qs) = 0.0;
      break;
    }
    qs = qs - 1;
  }
  if (qs == q) return Pass::kSweep;
  if (qs == m) return Pass::kDeflate;
  q = qs;
  return Pass::kSplit;
}

// s(m) negligible: chase e(m−1) upwards with rotations from the right.
void deflate(const CheckSite& site, Work& w, int32_t q, int32_t m) {
  double f = at(site, w.e, m - 1);
  at(site, w.e, m - 1) = 0.0;
  eml_int_forloop_overflow_check(site, descending_loop_overflows(m - 1, q));
  for (int32_t k = m - 1; k >= q; --k) {
    double t1 = at(site, w.s, k);
    double cs;
    double sn;
    eml_xrotg(site, t1, f, cs, sn);
    at(site, w.s, k) = t1;
    if (k > q) {
      f = (-sn) * at(site, w.e, k - 1);
      at(site, w.e, k - 1) = at(site, w.e, k - 1) * cs;
    }
    eml_xrot(site, w.V, 3 * (k - 1) + 1, 3 * (m - 1) + 1, cs, sn);
  }
}

// s(q−1) negligible: chase e(q−1) across the block from the left.
void split(const CheckSite& site, double (&U)[9], Work& w, int32_t q, int32_t m) {
  double f = at(site, w.e, q - 1);
  at(site, w.e, q - 1) = 0.0;
  eml_int_forloop_overflow_check(site, ascending_loop_overflows(q, m));
  for (int32_t k = q; k <= m; ++k) {
    double t1 = at(site, w.s, k);
    double cs;
    double sn;
    eml_xrotg(site, t1, f, cs, sn);
    at(site, w.s, k) = t1;
    f = (-sn) * at(site, w.e, k);
    at(site, w.e, k) = at(site, w.e, k) * cs;
    eml_xrot(site, U, 3 * (k - 1) + 1, 3 * (q - 2) + 1, cs, sn);
  }
}

// One implicitly shifted QR sweep over rows q … m, the shift from the
// trailing 2×2 block, everything scaled by its largest element.
void qr_sweep(const CheckSite& site, double (&U)[9], Work& w, int32_t q, int32_t m) {
  const double values[5] = {eml_scalar_abs(at(site, w.s, m)), eml_scalar_abs(at(site, w.s, m - 1)),
                            eml_scalar_abs(at(site, w.e, m - 1)), eml_scalar_abs(at(site, w.s, q)),
                            eml_scalar_abs(at(site, w.e, q))};
  const double scale = largest_of_five(site, values);
  const double sm = eml_div(at(site, w.s, m), scale);
  const double smm1 = eml_div(at(site, w.s, m - 1), scale);
  const double emm1 = eml_div(at(site, w.e, m - 1), scale);
  const double sqds = eml_div(at(site, w.s, q), scale);
  const double eqds = eml_div(at(site, w.e, q), scale);
  const double b = eml_div(((smm1 + sm) * (smm1 - sm)) + (emm1 * emm1), 2.0);
  double c = sm * emm1;
  c = c * c;
  double shift = 0.0;
  if (b != 0.0 || c != 0.0) {
    shift = (b * b) + c;
    eml_scalar_sqrt(site, shift);
    if (b < 0.0) shift = -shift;
    shift = eml_div(c, b + shift);
  }
  double f = ((sqds + sm) * (sqds - sm)) + shift;
  double g = sqds * eqds;
  eml_int_forloop_overflow_check(site, ascending_loop_overflows(q, m - 1));
  for (int32_t k = q; k <= m - 1; ++k) {
    double cs;
    double sn;
    eml_xrotg(site, f, g, cs, sn);  // f now holds r
    if (k > q) at(site, w.e, k - 1) = f;
    f = (cs * at(site, w.s, k)) + (sn * at(site, w.e, k));
    at(site, w.e, k) = (cs * at(site, w.e, k)) - (sn * at(site, w.s, k));
    g = sn * at(site, w.s, k + 1);
    at(site, w.s, k + 1) = at(site, w.s, k + 1) * cs;
    eml_xrot(site, w.V, 3 * (k - 1) + 1, 3 * k + 1, cs, sn);
    eml_xrotg(site, f, g, cs, sn);
    at(site, w.s, k) = f;
    f = (cs * at(site, w.e, k)) + (sn * at(site, w.s, k + 1));
    at(site, w.s, k + 1) = ((-sn) * at(site, w.e, k)) + (cs * at(site, w.s, k + 1));
    g = sn * at(site, w.e, k + 1);
    at(site, w.e, k + 1) = at(site, w.e, k + 1) * cs;
    if (k < 3) eml_xrot(site, U, 3 * (k - 1) + 1, 3 * k + 1, cs, sn);
  }
  at(site, w.e, m - 1) = f;
}

// s(q) has converged: make it non-negative, then move it down past smaller
// values (equal ones keep the order they converged in).
void take_converged_value(const CheckSite& site, double (&U)[9], Work& w, int32_t q) {
  if (at(site, w.s, q) < 0.0) {
    at(site, w.s, q) = -at(site, w.s, q);
    eml_xscal(site, 3, -1.0, w.V, 3 * (q - 1) + 1);
  }
  while (q < 3 && at(site, w.s, q + 1) > at(site, w.s, q)) {
    const double rt = at(site, w.s, q);
    at(site, w.s, q) = at(site, w.s, q + 1);
    at(site, w.s, q + 1) = rt;
    eml_xswap(site, w.V, 3 * (q - 1) + 1, 3 * q + 1);
    eml_xswap(site, U, 3 * (q - 1) + 1, 3 * q + 1);
    q = q + 1;
  }
}

// Step 9: deliver s and V (U is built in place).
void deliver(const CheckSite& site, const Work& w, double (&S)[3], double (&V_out)[9]) {
  eml_int_forloop_overflow_check(site, kFixedBoundsLoop);
  for (int32_t k = 1; k <= 3; ++k) at(site, S, k) = at(site, w.s, k);
  eml_int_forloop_overflow_check(site, kFixedBoundsLoop);
  for (int32_t j = 1; j <= 3; ++j) {
    eml_int_forloop_overflow_check(site, kFixedBoundsLoop);
    for (int32_t i = 1; i <= 3; ++i) at(site, V_out, i, j) = at(site, w.V, i, j);
  }
}

template <class Counter>
void decompose(const CheckSite& site, const double (&A_in)[9], double (&U)[9], double (&S)[3],
               double (&V_out)[9], Counter counter) {
  Work w;
  start_work(site, A_in, U, w);
  reduce_to_bidiagonal(site, U, w);
  int32_t m = 3;
  take_last_bidiagonal_elements(site, w);
  accumulate_u(site, U, w);
  accumulate_v(site, w);
  make_bidiagonal_nonnegative(site, U, w);

  // Step 7: the iteration's scales. tiny = 2^-970, computed at run time.
  int32_t iter = 0;
  const double tiny = eml_div(kRealMin, kEps);
  const double snorm = largest_bidiagonal_magnitude(site, w);

  // Step 8: one pass per deflation, split, sweep or converged value, until
  // every value has converged.
  while (m > 0) {
    if (iter >= kSweepLimit) eml_error(site, kSvdNoConvergence);
    int32_t q = lowest_split_point(site, w, m, iter, tiny, snorm);
    const Pass pass = choose_pass(site, w, m, q, tiny);
    q = q + 1;  // rows q … m form the active block
    counter.pass(pass);
    switch (pass) {
      case Pass::kDeflate:
        deflate(site, w, q, m);
        break;
      case Pass::kSplit:
        split(site, U, w, q, m);
        break;
      case Pass::kSweep:
        qr_sweep(site, U, w, q, m);
        iter = iter + 1;
        break;
      case Pass::kConverged:
        take_converged_value(site, U, w, q);
        iter = 0;
        m = m - 1;
        break;
    }
  }

  deliver(site, w, S, V_out);
}

}  // namespace

// The step's decomposition in one piece: its named steps share the work
// arrays, which stay in registers only where the steps are inlined.
[[gnu::flatten]] void eml_xgesvd(const CheckSite& site, const double (&A)[9], double (&U)[9],
                                 double (&S)[3], double (&V)[9]) {
  decompose(site, A, U, S, V, NoCount{});
}

void eml_xgesvd(const CheckSite& site, const double (&A)[9], double (&U)[9], double (&S)[3],
                double (&V)[9], SvdStats& stats) {
  stats = SvdStats{};
  decompose(site, A, U, S, V, Count{&stats});
}
