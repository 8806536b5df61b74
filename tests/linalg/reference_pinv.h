// A second, plain implementation of chart 2's pseudo-inverse and its LINPACK
// decomposition, written again from the algorithm's description for the
// tests to compare with bit for bit: no run-time checks, no shared code with
// linalg/, arrays indexed from 1 as the algorithm is written (element 0 is
// unused), one rounded operation per step in the order written.
//
// The rotation is the reference BLAS drotg (the netlib version before LAPACK
// 3.10), written here as well; the maximum is the platform's plain compare
// (b when b > a, else a), so a NaN as its first operand wins.
#pragma once

#include <cmath>

namespace reference {

// Computes the pseudo-inverse of a 3×3 column-major matrix from its singular value decomposition.
// pinv rejects non-finite elements, calls svd, counts the singular values above a tolerance and
// sums the retained directions into X. svd reduces the matrix to bidiagonal form with reflections,
// forms U and V from the stored reflection vectors, then drives the superdiagonal e to zero with
// drotg rotations, applying each one to U or V as well. Nothing is shared between calls, but
// inside svd the arrays A, U, V and e are reused as storage, so the order of its stages matters.
constexpr double kEps = 2.220446049250313e-16;        // 2^-52
constexpr double kRealMin = 2.2250738585072014e-308;  // 2^-1022

// ---------------------------------------------------------------------------
// The rotation generator: on return a = r and b = z; c, s with
// c·a + s·b = r, −s·a + c·b = 0 for the a, b passed in.
inline void drotg(double& a, double& b, double& c, double& s) {
  // r takes the sign of the operand larger in magnitude, and of b on a tie. For a = 3, b = 4:
  // scale = 7, r = 5, c = 0.6, s = 0.8 and z = 1/c ≈ 1.667, up to rounding.
  double roe = b;
  if (std::fabs(a) > std::fabs(b)) roe = a;
  const double scale = std::fabs(a) + std::fabs(b);
  // Without this exit 0/0 would make c and s NaN. It also turns negative zeros in a and b into +0.
  if (scale == 0.0) {
    c = 1.0;
    s = 0.0;
    a = 0.0;
    b = 0.0;
    return;
  }
  const double as = a / scale;
  const double bs = b / scale;
  double r = scale * std::sqrt(as * as + bs * bs);
  if (std::signbit(roe)) r = -r;  // dsign(1, roe)·r
  c = a / r;
  s = b / r;
  double z = 1.0;
  if (std::fabs(a) > std::fabs(b)) z = s;
  if (std::fabs(b) >= std::fabs(a) && c != 0.0) z = 1.0 / c;
  a = r;
  b = z;
}

inline double platform_max(double a, double b) { return b > a ? b : a; }

// ---------------------------------------------------------------------------
// The level-1 kernels on 1-based arrays.
inline double nrm2(int n, const double* x, int ix0) {
  if (n < 1) return 0.0;
  if (n == 1) return std::fabs(x[ix0]);
  double scale = kRealMin;
  double ssq = 0.0;
  for (int k = ix0; k <= ix0 + n - 1; ++k) {
    const double absxk = std::fabs(x[k]);
    if (absxk > scale) {
      const double t = scale / absxk;
      ssq = 1.0 + ssq * t * t;  // (ssq·t)·t, left to right
      scale = absxk;
    } else {
      const double t = absxk / scale;
      ssq = ssq + t * t;
    }
  }
  return scale * std::sqrt(ssq);
}
inline double dot(int n, const double* x, int ix0, const double* y, int iy0) {
  double d = 0.0;
  for (int k = 0; k < n; ++k) d = d + x[ix0 + k] * y[iy0 + k];
  return d;
}
inline void scal(int n, double a, double* x, int ix0) {
  for (int k = ix0; k <= ix0 + n - 1; ++k) x[k] = a * x[k];
}
inline void axpy(int n, double a, const double* x, int ix0, double* y, int iy0) {
  // Leaving y untouched for a = 0 is visible in the bits: adding 0·x could turn a −0 into +0, or
  // bring in NaN from an infinite x.
  if (n < 1 || a == 0.0) return;
  for (int k = 0; k < n; ++k) y[iy0 + k] = y[iy0 + k] + a * x[ix0 + k];
}
// Rotates two whole columns of the same 3×3 array, given by their first indices. temp is needed
// because the second column's update still reads the old value of the first.
inline void rot(double* x, int ix0, int iy0, double c, double s) {
  for (int k = 0; k < 3; ++k) {
    const double temp = c * x[ix0 + k] + s * x[iy0 + k];
    x[iy0 + k] = c * x[iy0 + k] - s * x[ix0 + k];
    x[ix0 + k] = temp;
  }
}
inline void swap(double* x, int ix0, int iy0) {
  for (int k = 0; k < 3; ++k) {
    const double temp = x[ix0 + k];
    x[ix0 + k] = x[iy0 + k];
    x[iy0 + k] = temp;
  }
}

// ---------------------------------------------------------------------------
struct Svd {
  // 0-based, as the routine delivers them: U and V column-major.
  double u[9], s[3], v[9];
  bool converged;  // false: a pass began after 75 sweeps without convergence
  int sweeps = 0, sweeps_before_first = 0, deflations = 0, splits = 0, convergences = 0;
};

// The decomposition of the 3×3 column-major matrix `a_in` (0-based).
inline Svd svd(const double* a_in) {
  Svd out{};
  double A[10], U[10] = {}, V[10] = {}, s[4] = {}, e[4] = {}, work[4] = {};
  for (int k = 1; k <= 9; ++k) A[k] = a_in[k - 1];

  // Householder reduction.
  for (int q = 1; q <= 2; ++q) {
    // qq is the 1-based position of the diagonal element (q, q), 1 and then 5; nq counts the
    // elements from there to the bottom of the column.
    const int qq = q + 3 * (q - 1);
    const int nq = 4 - q;
    double nrm = nrm2(nq, A, qq);
    if (nrm > 0.0) {
      // Taking the sign of the leading element makes it non-negative after the division, so adding
      // 1 cannot cancel. Column (3, 4, 0) gives nrm = 5, the vector (1.6, 0.8, 0) and, after the
      // negation, s = −5.
      s[q] = A[qq] < 0.0 ? -nrm : nrm;
      scal(nq, 1.0 / s[q], A, qq);
      A[qq] = A[qq] + 1.0;
      s[q] = -s[q];
    } else {
      s[q] = 0.0;
    }
    for (int j = q + 1; j <= 3; ++j) {
      const int qj = q + 3 * (j - 1);
      if (s[q] != 0.0) {
        double t = dot(nq, A, qq, A, qj);
        t = -(t / A[qq]);
        axpy(nq, t, A, qq, A, qj);
      }
      // For q = 1 this collects row 1 right of the diagonal, already reflected, as input for the
      // row reflection below. For q = 2 it only sets e[3], which is overwritten after the loop.
      e[j] = A[qj];
    }
    for (int i = q; i <= 3; ++i) U[i + 3 * (q - 1)] = A[i + 3 * (q - 1)];
    if (q == 1) {
      nrm = nrm2(2, e, 2);
      if (nrm != 0.0) {
        e[1] = e[2] < 0.0 ? -nrm : nrm;
        scal(2, 1.0 / e[1], e, 2);
        e[2] = e[2] + 1.0;
      } else {
        e[1] = 0.0;
      }
      e[1] = -e[1];
      if (e[1] != 0.0) {
        // work becomes the rows 2 and 3 of A times the row vector; the second loop subtracts its
        // multiples from the columns. Row 1 is not updated in A, since its reduced value is
        // already in e[1].
        work[2] = 0.0;
        work[3] = 0.0;
        for (int j = 2; j <= 3; ++j) axpy(2, e[j], A, 2 + 3 * (j - 1), work, 2);
        for (int j = 2; j <= 3; ++j) axpy(2, -e[j] / e[2], work, 2, A, 2 + 3 * (j - 1));
      }
      // Parks the row vector in column 1 of V, because e[2] is about to receive the bidiagonal's
      // own element.
      V[2] = e[2];
      V[3] = e[3];
    }
  }
  int m = 3;
  s[3] = A[9];
  e[2] = A[8];
  // The main loop relies on e[m] being 0: rotations at the block's end read and scale it. Later
  // values of m keep this, since m only drops once e[m − 1] has been set to 0.
  e[3] = 0.0;

  // U from the column reflections.
  U[7] = 0.0;
  U[8] = 0.0;
  U[9] = 1.0;
  // Runs backwards so that each reflection is applied to the columns already formed to its right.
  // Column q itself is the unit vector minus the stored vector, hence the negation followed by
  // adding 1.
  for (int q = 2; q >= 1; --q) {
    const int qq = q + 3 * (q - 1);
    if (s[q] != 0.0) {
      for (int j = q + 1; j <= 3; ++j) {
        double t = dot(4 - q, U, qq, U, q + 3 * (j - 1));
        t = -(t / U[qq]);
        axpy(4 - q, t, U, qq, U, q + 3 * (j - 1));
      }
      for (int i = q; i <= 3; ++i) U[i + 3 * (q - 1)] = -U[i + 3 * (q - 1)];
      U[qq] = U[qq] + 1.0;
      for (int i = 1; i <= q - 1; ++i) U[i + 3 * (q - 1)] = 0.0;
    } else {
      for (int i = 1; i <= 3; ++i) U[i + 3 * (q - 1)] = 0.0;
      U[qq] = 1.0;
    }
  }
  // V from the row reflection.
  for (int q = 3; q >= 1; --q) {
    if (q == 1 && e[1] != 0.0) {
      for (int j = 2; j <= 3; ++j) {
        double t = dot(2, V, 2, V, 2 + 3 * (j - 1));
        t = -(t / V[2]);
        axpy(2, t, V, 2, V, 2 + 3 * (j - 1));
      }
    }
    for (int i = 1; i <= 3; ++i) V[i + 3 * (q - 1)] = 0.0;
    V[q + 3 * (q - 1)] = 1.0;
  }
  // Non-negative bidiagonal.
  for (int q = 1; q <= 3; ++q) {
    // For a finite element r is 1 or −1. The sign of s[q] moves into column q of U and that of
    // e[q] into column q + 1 of V, leaving the product unchanged; s[q + 1] may flip here before
    // its own turn.
    if (s[q] != 0.0) {
      const double rt = std::fabs(s[q]);
      const double r = s[q] / rt;
      s[q] = rt;
      if (q < 3) e[q] = e[q] / r;
      scal(3, r, U, 3 * (q - 1) + 1);
    }
    if (q < 3 && e[q] != 0.0) {
      const double rt = std::fabs(e[q]);
      const double r = rt / e[q];
      e[q] = rt;
      s[q + 1] = s[q + 1] * r;
      scal(3, r, V, 3 * q + 1);
    }
  }

  int iter = 0;
  const double tiny = kRealMin / kEps;
  double snorm = 0.0;
  for (int i = 1; i <= 3; ++i) {
    // A NaN cannot enter snorm, because as the second operand of the outer call it never compares
    // greater.
    snorm = platform_max(snorm, platform_max(std::fabs(s[i]), std::fabs(e[i])));
  }

  out.converged = true;
  while (m > 0) {
    if (iter >= 75) {
      out.converged = false;
      break;
    }
    // Searches upwards for a negligible superdiagonal element, so that q + 1 … m is the active
    // block. q = 0 means none was found, and with m = 1 the loop is skipped and the value counts
    // as converged.
    int q = m - 1;
    while (q != 0) {
      const double test0 = std::fabs(s[q]) + std::fabs(s[q + 1]);
      const double ztest0 = std::fabs(e[q]);
      if (ztest0 <= kEps * test0 || ztest0 <= tiny || (iter > 20 && ztest0 <= kEps * snorm)) {
        e[q] = 0.0;
        break;
      }
      --q;
    }
    // The choice is 4 when s[m] stands alone, 1 when s[m] is negligible, 2 when an earlier s in
    // the block is negligible, and 3, a full sweep, otherwise.
    int kase;
    if (q == m - 1) {
      kase = 4;
    } else {
      int qs = m;
      while (qs != q) {
        double test = 0.0;
        if (qs < m) test = std::fabs(e[qs]);
        if (qs > q + 1) test = test + std::fabs(e[qs - 1]);
        const double ztest = std::fabs(s[qs]);
        if (ztest <= kEps * test || ztest <= tiny) {
          s[qs] = 0.0;
          break;
        }
        --qs;
      }
      if (qs == q) {
        kase = 3;
      } else if (qs == m) {
        kase = 1;
      } else {
        kase = 2;
        // The block now starts just after the zero at s[qs], once q is incremented below.
        q = qs;
      }
    }
    q = q + 1;

    if (kase == 1) {
      ++out.deflations;
      double f = e[m - 1];
      e[m - 1] = 0.0;
      // Chases the removed element up column m until it leaves the block, rotating column m of V
      // with each column k. drotg leaves z in f, so f is recomputed before the next step.
      for (int k = m - 1; k >= q; --k) {
        double t1 = s[k], cs, sn;
        drotg(t1, f, cs, sn);
        s[k] = t1;
        if (k > q) {
          f = -sn * e[k - 1];
          e[k - 1] = e[k - 1] * cs;
        }
        rot(V, 3 * (k - 1) + 1, 3 * (m - 1) + 1, cs, sn);
      }
    } else if (kase == 2) {
      ++out.splits;
      double f = e[q - 1];
      e[q - 1] = 0.0;
      // The same chase along row q − 1 to the right, so here the columns of U are rotated.
      for (int k = q; k <= m; ++k) {
        double t1 = s[k], cs, sn;
        drotg(t1, f, cs, sn);
        s[k] = t1;
        f = -sn * e[k];
        e[k] = e[k] * cs;
        rot(U, 3 * (k - 1) + 1, 3 * (q - 2) + 1, cs, sn);
      }
    } else if (kase == 3) {
      ++out.sweeps;
      // The scale: the first of the five that is not NaN, replaced by any
      // later one strictly greater.
      const double five[5] = {std::fabs(s[m]), std::fabs(s[m - 1]), std::fabs(e[m - 1]),
                              std::fabs(s[q]), std::fabs(e[q])};
      int first = 0;
      while (first < 4 && std::isnan(five[first])) ++first;
      double scale = std::isnan(five[first]) ? five[0] : five[first];
      for (int k = first + 1; k < 5; ++k) {
        if (five[k] > scale) scale = five[k];
      }
      const double sm = s[m] / scale;
      const double smm1 = s[m - 1] / scale;
      const double emm1 = e[m - 1] / scale;
      const double sqds = s[q] / scale;
      const double eqds = e[q] / scale;
      const double b = ((smm1 + sm) * (smm1 - sm) + emm1 * emm1) / 2.0;
      double c = sm * emm1;
      c = c * c;
      double shift = 0.0;
      // With b and c both 0 the quotient would be 0/0. Giving the root the sign of b avoids
      // cancellation in the sum: for sm = smm1 = emm1 = 1, b = 0.5, c = 1 and the shift is 1/(0.5
      // + 1.118) ≈ 0.618.
      if (b != 0.0 || c != 0.0) {
        shift = std::sqrt(b * b + c);
        if (b < 0.0) shift = -shift;
        shift = c / (b + shift);
      }
      double f = (sqds + sm) * (sqds - sm) + shift;
      double g = sqds * eqds;
      // Each step makes two rotations, the first on columns of V and the second on columns of U,
      // pushing the unwanted element g one place down until it drops out at the end of the block.
      for (int k = q; k <= m - 1; ++k) {
        double cs, sn;
        drotg(f, g, cs, sn);
        if (k > q) e[k - 1] = f;
        f = cs * s[k] + sn * e[k];
        e[k] = cs * e[k] - sn * s[k];
        g = sn * s[k + 1];
        s[k + 1] = s[k + 1] * cs;
        rot(V, 3 * (k - 1) + 1, 3 * k + 1, cs, sn);
        drotg(f, g, cs, sn);
        s[k] = f;
        f = cs * e[k] + sn * s[k + 1];
        s[k + 1] = -sn * e[k] + cs * s[k + 1];
        g = sn * e[k + 1];
        e[k + 1] = e[k + 1] * cs;
        if (k < 3) rot(U, 3 * (k - 1) + 1, 3 * k + 1, cs, sn);
      }
      e[m - 1] = f;
      ++iter;
    } else {
      if (out.convergences == 0) out.sweeps_before_first = out.sweeps;
      ++out.convergences;
      if (s[q] < 0.0) {
        s[q] = -s[q];
        scal(3, -1.0, V, 3 * (q - 1) + 1);
      }
      // The values after position m are already in descending order, so the new one sinks to its
      // place and takes its U and V columns along: (1, 3, 2) becomes (3, 1, 2), then (3, 2, 1).
      // Equal values are not swapped.
      while (q < 3 && s[q + 1] > s[q]) {
        const double t = s[q];
        s[q] = s[q + 1];
        s[q + 1] = t;
        swap(V, 3 * (q - 1) + 1, 3 * q + 1);
        swap(U, 3 * (q - 1) + 1, 3 * q + 1);
        ++q;
      }
      // The limit of 75 therefore applies to each singular value separately, while out.sweeps
      // keeps the total.
      iter = 0;
      --m;
    }
  }
  for (int k = 0; k < 9; ++k) {
    out.u[k] = U[k + 1];
    out.v[k] = V[k + 1];
  }
  for (int k = 0; k < 3; ++k) out.s[k] = s[k + 1];
  return out;
}

// ---------------------------------------------------------------------------
enum class PinvOutcome { kDone, kNotFinite, kNoConvergence };

struct Pinv {
  double x[9];  // 0-based, column-major
  PinvOutcome outcome;
  int rank;
};

// x and rank start at zero and stay so when the input is refused, the decomposition does not
// converge, or the rank is 0.
inline Pinv pinv(const double* a) {
  Pinv out{};
  out.outcome = PinvOutcome::kDone;
  for (int k = 0; k < 9; ++k) {
    if (std::isinf(a[k]) || std::isnan(a[k])) {
      out.outcome = PinvOutcome::kNotFinite;
      return out;
    }
  }
  const Svd d = svd(a);
  if (!d.converged) {
    out.outcome = PinvOutcome::kNoConvergence;
    return out;
  }
  // The values are in descending order, so counting can stop at the first that fails. diag(1,
  // 1e-16, 1) has s = (1, 1, 1e-16) and tol ≈ 6.66e-16, giving rank 2; a zero matrix has tol = 0
  // and rank 0 because the comparison is strict.
  const double tol = 3.0 * d.s[0] * kEps;  // (3·s1)·eps
  int r = 0;
  while (r < 3 && d.s[r] > tol) ++r;
  out.rank = r;
  if (r == 0) return out;
  double v[9];
  for (int k = 0; k < 9; ++k) v[k] = d.v[k];
  for (int j = 0; j < r; ++j) {
    const double z = 1.0 / d.s[j];
    for (int i = 0; i < 3; ++i) v[i + 3 * j] = z * v[i + 3 * j];
  }
  // X(i, j) = Σ over l = 1 … r of U(j, l)·V(i, l), from 0, skipping U(j, l) = 0.
  for (int j = 0; j < 3; ++j) {
    for (int l = 0; l < r; ++l) {
      const double ujl = d.u[j + 3 * l];
      // The skip affects results too: the reciprocal of a very small subnormal singular value is
      // infinite, and 0 times infinity would put NaN into X.
      if (ujl == 0.0) continue;
      for (int i = 0; i < 3; ++i) out.x[i + 3 * j] = out.x[i + 3 * j] + ujl * v[i + 3 * l];
    }
  }
  return out;
}

}  // namespace reference
