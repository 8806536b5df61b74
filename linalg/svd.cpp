// eml_xgesvd: the LINPACK singular value decomposition (dsvdc) of a 3×3
// matrix, both U and V wanted: Householder reduction to upper bidiagonal form,
// accumulation of the transformations, sign normalization, then implicitly
// shifted QR sweeps with deflation and splitting, and a final sign fix and
// ordering of each converged value.
//
// Accuracy: for finite input, U·diag(s)·Vᵀ reproduces A to a few eps·‖A‖ and
// U, V are orthogonal to a few eps. NaN input is the caller's to reject; if it
// gets here, the sweeps never converge and the sweep limit raises.
//
// Every operation is one rounded IEEE operation in the order written (the
// build forbids fused multiply-adds); every quotient is taken through
// eml_div, every absolute value through eml_scalar_abs.
#include "linalg/kernels.h"
#include "linalg/linalg.h"
#include "linalg/run_time_checks.h"
#include "linalg/scalar_math.h"

namespace {

constexpr const char* kSvdNoConvergence = "Coder:MATLAB:svd_NoConvergence";

constexpr double kEps = 2.220446049250313e-16;       // 2^-52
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
      case Pass::kDeflate: ++stats->deflations; break;
      case Pass::kSplit: ++stats->splits; break;
      case Pass::kSweep: ++stats->sweeps; break;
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
inline double largest_of_five(const ChartInstance* in, const double (&values)[5]) {
  int32_t ix = 1;
  double largest = at(in, values, 1);
  if (math_is_nan(largest)) {
    eml_int_forloop_overflow_check(in, kFixedBoundsLoop);
    for (int32_t k = 2; k <= 5; ++k) {
      ix = k;
      if (!math_is_nan(at(in, values, k))) {
        largest = at(in, values, k);
        break;
      }
    }
  }
  if (ix < 5) {
    eml_int_forloop_overflow_check(in, ascending_loop_overflows(ix + 1, 5));
    for (int32_t k = ix + 1; k <= 5; ++k) {
      if (at(in, values, k) > largest) largest = at(in, values, k);
    }
  }
  return largest;
}

template <class Counter>
void decompose(const ChartInstance* in, const double (&A_in)[9], double (&U)[9], double (&S)[3],
               double (&V_out)[9], Counter counter) {
  // Step 1: the working copy; s the diagonal and e the superdiagonal of the
  // bidiagonal (e(k) couples s(k) and s(k+1)); V accumulated locally.
  double A[9];
  double s[3];
  double e[3];
  double work[3];
  double V[9];
  eml_int_forloop_overflow_check(in, kFixedBoundsLoop);
  for (int32_t k = 1; k <= 9; ++k) {
    at(in, A, k) = at(in, A_in, k);
    at(in, U, k) = 0.0;
    at(in, V, k) = 0.0;
  }
  eml_int_forloop_overflow_check(in, kFixedBoundsLoop);
  for (int32_t k = 1; k <= 3; ++k) {
    at(in, s, k) = 0.0;
    at(in, e, k) = 0.0;
    at(in, work, k) = 0.0;
  }

  // Step 2: Householder reduction. Column reflections for q = 1, 2; the row
  // reflection for q = 1 only.
  eml_int_forloop_overflow_check(in, kFixedBoundsLoop);
  for (int32_t q = 1; q <= 2; ++q) {
    const int32_t qq = q + 3 * (q - 1);  // the diagonal position (q, q)
    const int32_t nq = 4 - q;            // rows q … 3
    double nrm = eml_xnrm2(in, nq, A, qq);
    if (nrm > 0.0) {
      // A zero diagonal takes the positive sign.
      if (at(in, A, qq) < 0.0) {
        at(in, s, q) = -nrm;
      } else {
        at(in, s, q) = nrm;
      }
      eml_xscal(in, nq, eml_div(1.0, at(in, s, q)), A, qq);
      at(in, A, qq) = at(in, A, qq) + 1.0;
      at(in, s, q) = -at(in, s, q);
    } else {
      at(in, s, q) = 0.0;
    }
    eml_int_forloop_overflow_check(in, ascending_loop_overflows(q + 1, 3));
    for (int32_t j = q + 1; j <= 3; ++j) {
      const int32_t qj = q + 3 * (j - 1);
      if (at(in, s, q) != 0.0) {
        double t = eml_xdotc(in, nq, A, qq, A, qj);
        t = -eml_div(t, at(in, A, q, q));
        eml_xaxpy(in, nq, t, A, qq, qj);
      }
      at(in, e, j) = at(in, A, q, j);
    }
    eml_int_forloop_overflow_check(in, ascending_loop_overflows(q, 3));
    for (int32_t i = q; i <= 3; ++i) at(in, U, i, q) = at(in, A, i, q);

    if (q == 1) {
      // The row reflection acts on e(2), e(3) and rows 2 … 3 of columns 2 … 3.
      nrm = eml_xnrm2(in, 2, e, 2);
      if (nrm != 0.0) {
        if (at(in, e, 2) < 0.0) {
          at(in, e, 1) = -nrm;
        } else {
          at(in, e, 1) = nrm;
        }
        eml_xscal(in, 2, eml_div(1.0, at(in, e, 1)), e, 2);
        at(in, e, 2) = at(in, e, 2) + 1.0;
      } else {
        at(in, e, 1) = 0.0;
      }
      // Negated after both branches (the column step negates only inside).
      at(in, e, 1) = -at(in, e, 1);
      if (at(in, e, 1) != 0.0) {
        eml_int_forloop_overflow_check(in, kFixedBoundsLoop);
        for (int32_t i = 2; i <= 3; ++i) at(in, work, i) = 0.0;
        eml_int_forloop_overflow_check(in, kFixedBoundsLoop);
        for (int32_t j = 2; j <= 3; ++j) {
          eml_xaxpy(in, 2, at(in, e, j), A, 2 + 3 * (j - 1), work, 2);
        }
        eml_int_forloop_overflow_check(in, kFixedBoundsLoop);
        for (int32_t j = 2; j <= 3; ++j) {
          eml_xaxpy(in, 2, eml_div(-at(in, e, j), at(in, e, 2)), work, 2, A, 2 + 3 * (j - 1));
        }
      }
      eml_int_forloop_overflow_check(in, kFixedBoundsLoop);
      for (int32_t i = 2; i <= 3; ++i) at(in, V, i, 1) = at(in, e, i);
    }
  }

  // Step 3: the final bidiagonal.
  int32_t m = 3;
  at(in, s, 3) = at(in, A, 3, 3);
  at(in, e, 2) = at(in, A, 2, 3);
  at(in, e, 3) = 0.0;

  // Step 4: U from the column reflections, last column first.
  eml_int_forloop_overflow_check(in, kFixedBoundsLoop);
  for (int32_t i = 1; i <= 3; ++i) at(in, U, i, 3) = 0.0;
  at(in, U, 3, 3) = 1.0;
  eml_int_forloop_overflow_check(in, kFixedBoundsLoop);
  for (int32_t q = 2; q >= 1; --q) {
    const int32_t qq = q + 3 * (q - 1);
    if (at(in, s, q) != 0.0) {
      eml_int_forloop_overflow_check(in, ascending_loop_overflows(q + 1, 3));
      for (int32_t j = q + 1; j <= 3; ++j) {
        const int32_t qj = q + 3 * (j - 1);
        double t = eml_xdotc(in, 4 - q, U, qq, U, qj);
        t = -eml_div(t, at(in, U, qq));
        eml_xaxpy(in, 4 - q, t, U, qq, qj);
      }
      eml_int_forloop_overflow_check(in, ascending_loop_overflows(q, 3));
      for (int32_t i = q; i <= 3; ++i) at(in, U, i, q) = -at(in, U, i, q);
      at(in, U, q, q) = at(in, U, q, q) + 1.0;
      eml_int_forloop_overflow_check(in, ascending_loop_overflows(1, q - 1));
      for (int32_t i = 1; i <= q - 1; ++i) at(in, U, i, q) = 0.0;
    } else {
      eml_int_forloop_overflow_check(in, kFixedBoundsLoop);
      for (int32_t i = 1; i <= 3; ++i) at(in, U, i, q) = 0.0;
      at(in, U, q, q) = 1.0;
    }
  }

  // Step 5: V from the row reflection, last column first.
  eml_int_forloop_overflow_check(in, kFixedBoundsLoop);
  for (int32_t q = 3; q >= 1; --q) {
    if (q == 1 && at(in, e, 1) != 0.0) {
      eml_int_forloop_overflow_check(in, kFixedBoundsLoop);
      for (int32_t j = 2; j <= 3; ++j) {
        const int32_t qj = 2 + 3 * (j - 1);
        double t = eml_xdotc(in, 2, V, 2, V, qj);
        t = -eml_div(t, at(in, V, 2, 1));
        eml_xaxpy(in, 2, t, V, 2, qj);
      }
    }
    eml_int_forloop_overflow_check(in, kFixedBoundsLoop);
    for (int32_t i = 1; i <= 3; ++i) at(in, V, i, q) = 0.0;
    at(in, V, q, q) = 1.0;
  }

  // Step 6: make the bidiagonal non-negative, carrying each sign into U or V.
  eml_int_forloop_overflow_check(in, kFixedBoundsLoop);
  for (int32_t q = 1; q <= 3; ++q) {
    if (at(in, s, q) != 0.0) {
      const double rt = eml_scalar_abs(at(in, s, q));
      const double r = eml_div(at(in, s, q), rt);
      at(in, s, q) = rt;
      if (q < 3) at(in, e, q) = eml_div(at(in, e, q), r);
      eml_xscal(in, 3, r, U, 3 * (q - 1) + 1);
    }
    if (q < 3 && at(in, e, q) != 0.0) {
      const double rt = eml_scalar_abs(at(in, e, q));
      const double r = eml_div(rt, at(in, e, q));
      at(in, e, q) = rt;
      at(in, s, q + 1) = at(in, s, q + 1) * r;
      eml_xscal(in, 3, r, V, 3 * q + 1);
    }
  }

  // Step 7: the iteration's scales. tiny = 2^-970, computed at run time.
  // math_max is the platform's maximum, inline (scalar_math.h): b when b > a,
  // else a. A NaN |s(i)| makes the inner maximum NaN and the outer one keeps
  // snorm, so a NaN never enters snorm.
  int32_t iter = 0;
  const double tiny = eml_div(kRealMin, kEps);
  double snorm = 0.0;
  eml_int_forloop_overflow_check(in, kFixedBoundsLoop);
  for (int32_t i = 1; i <= 3; ++i) {
    snorm = math_max(
        snorm, math_max(eml_scalar_abs(at(in, s, i)), eml_scalar_abs(at(in, e, i))));
  }

  // Step 8: one pass per deflation, split, sweep or converged value, until
  // every value has converged.
  while (m > 0) {
    if (iter >= kSweepLimit) eml_error(in, kSvdNoConvergence);

    // The lowest split point: e(q) negligible against its neighbours.
    int32_t q = m - 1;
    while (q != 0) {
      const double test0 = eml_scalar_abs(at(in, s, q)) + eml_scalar_abs(at(in, s, q + 1));
      const double ztest0 = eml_scalar_abs(at(in, e, q));
      if (ztest0 <= kEps * test0 || ztest0 <= tiny ||
          (iter > kLateSweeps && ztest0 <= kEps * snorm)) {
        at(in, e, q) = 0.0;
        break;
      }
      q = q - 1;
    }

    Pass pass;
    if (q == m - 1) {
      pass = Pass::kConverged;
    } else {
      // A negligible diagonal element in rows q+1 … m (no late-sweep test).
      int32_t qs = m;
      while (qs != q) {
        double test = 0.0;
        if (qs < m) test = eml_scalar_abs(at(in, e, qs));
        if (qs > q + 1) test = test + eml_scalar_abs(at(in, e, qs - 1));
        const double ztest = eml_scalar_abs(at(in, s, qs));
        if (ztest <= kEps * test || ztest <= tiny) {
          at(in, s, qs) = 0.0;
          break;
        }
        qs = qs - 1;
      }
      if (qs == q) {
        pass = Pass::kSweep;
      } else if (qs == m) {
        pass = Pass::kDeflate;
      } else {
        pass = Pass::kSplit;
        q = qs;
      }
    }
    q = q + 1;  // rows q … m form the active block
    counter.pass(pass);

    switch (pass) {
      case Pass::kDeflate: {
        // s(m) negligible: chase e(m−1) upwards with rotations from the right.
        double f = at(in, e, m - 1);
        at(in, e, m - 1) = 0.0;
        eml_int_forloop_overflow_check(in, descending_loop_overflows(m - 1, q));
        for (int32_t k = m - 1; k >= q; --k) {
          double t1 = at(in, s, k);
          double cs;
          double sn;
          eml_xrotg(in, t1, f, cs, sn);
          at(in, s, k) = t1;
          if (k > q) {
            f = (-sn) * at(in, e, k - 1);
            at(in, e, k - 1) = at(in, e, k - 1) * cs;
          }
          eml_xrot(in, V, 3 * (k - 1) + 1, 3 * (m - 1) + 1, cs, sn);
        }
        break;
      }
      case Pass::kSplit: {
        // s(q−1) negligible: chase e(q−1) across the block from the left.
        double f = at(in, e, q - 1);
        at(in, e, q - 1) = 0.0;
        eml_int_forloop_overflow_check(in, ascending_loop_overflows(q, m));
        for (int32_t k = q; k <= m; ++k) {
          double t1 = at(in, s, k);
          double cs;
          double sn;
          eml_xrotg(in, t1, f, cs, sn);
          at(in, s, k) = t1;
          f = (-sn) * at(in, e, k);
          at(in, e, k) = at(in, e, k) * cs;
          eml_xrot(in, U, 3 * (k - 1) + 1, 3 * (q - 2) + 1, cs, sn);
        }
        break;
      }
      case Pass::kSweep: {
        // One implicitly shifted QR sweep over rows q … m, the shift from the
        // trailing 2×2 block, everything scaled by its largest element.
        const double values[5] = {
            eml_scalar_abs(at(in, s, m)), eml_scalar_abs(at(in, s, m - 1)),
            eml_scalar_abs(at(in, e, m - 1)), eml_scalar_abs(at(in, s, q)),
            eml_scalar_abs(at(in, e, q))};
        const double scale = largest_of_five(in, values);
        const double sm = eml_div(at(in, s, m), scale);
        const double smm1 = eml_div(at(in, s, m - 1), scale);
        const double emm1 = eml_div(at(in, e, m - 1), scale);
        const double sqds = eml_div(at(in, s, q), scale);
        const double eqds = eml_div(at(in, e, q), scale);
        const double b = eml_div(((smm1 + sm) * (smm1 - sm)) + (emm1 * emm1), 2.0);
        double c = sm * emm1;
        c = c * c;
        double shift = 0.0;
        if (b != 0.0 || c != 0.0) {
          shift = (b * b) + c;
          eml_scalar_sqrt(in, shift);
          if (b < 0.0) shift = -shift;
          shift = eml_div(c, b + shift);
        }
        double f = ((sqds + sm) * (sqds - sm)) + shift;
        double g = sqds * eqds;
        eml_int_forloop_overflow_check(in, ascending_loop_overflows(q, m - 1));
        for (int32_t k = q; k <= m - 1; ++k) {
          double cs;
          double sn;
          eml_xrotg(in, f, g, cs, sn);  // f now holds r
          if (k > q) at(in, e, k - 1) = f;
          f = (cs * at(in, s, k)) + (sn * at(in, e, k));
          at(in, e, k) = (cs * at(in, e, k)) - (sn * at(in, s, k));
          g = sn * at(in, s, k + 1);
          at(in, s, k + 1) = at(in, s, k + 1) * cs;
          eml_xrot(in, V, 3 * (k - 1) + 1, 3 * k + 1, cs, sn);
          eml_xrotg(in, f, g, cs, sn);
          at(in, s, k) = f;
          f = (cs * at(in, e, k)) + (sn * at(in, s, k + 1));
          at(in, s, k + 1) = ((-sn) * at(in, e, k)) + (cs * at(in, s, k + 1));
          g = sn * at(in, e, k + 1);
          at(in, e, k + 1) = at(in, e, k + 1) * cs;
          if (k < 3) eml_xrot(in, U, 3 * (k - 1) + 1, 3 * k + 1, cs, sn);
        }
        at(in, e, m - 1) = f;
        iter = iter + 1;
        break;
      }
      case Pass::kConverged: {
        // s(q) has converged: make it non-negative, then move it down past
        // smaller values (equal ones keep the order they converged in).
        if (at(in, s, q) < 0.0) {
          at(in, s, q) = -at(in, s, q);
          eml_xscal(in, 3, -1.0, V, 3 * (q - 1) + 1);
        }
        while (q < 3 && at(in, s, q + 1) > at(in, s, q)) {
          const double rt = at(in, s, q);
          at(in, s, q) = at(in, s, q + 1);
          at(in, s, q + 1) = rt;
          eml_xswap(in, V, 3 * (q - 1) + 1, 3 * q + 1);
          eml_xswap(in, U, 3 * (q - 1) + 1, 3 * q + 1);
          q = q + 1;
        }
        iter = 0;
        m = m - 1;
        break;
      }
    }
  }

  // Step 9: deliver s and V (U is built in place).
  eml_int_forloop_overflow_check(in, kFixedBoundsLoop);
  for (int32_t k = 1; k <= 3; ++k) at(in, S, k) = at(in, s, k);
  eml_int_forloop_overflow_check(in, kFixedBoundsLoop);
  for (int32_t j = 1; j <= 3; ++j) {
    eml_int_forloop_overflow_check(in, kFixedBoundsLoop);
    for (int32_t i = 1; i <= 3; ++i) at(in, V_out, i, j) = at(in, V, i, j);
  }
}

}  // namespace

void eml_xgesvd(const ChartInstance* instance, const double (&A)[9], double (&U)[9],
                double (&S)[3], double (&V)[9]) {
  decompose(instance, A, U, S, V, NoCount{});
}

void eml_xgesvd(const ChartInstance* instance, const double (&A)[9], double (&U)[9],
                double (&S)[3], double (&V)[9], SvdStats& stats) {
  stats = SvdStats{};
  decompose(instance, A, U, S, V, Count{&stats});
}
