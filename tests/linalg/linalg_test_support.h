// Shared helpers of the linear-algebra tests: a check site for the checks, running code that raises
// under a trap, matrices by rows, and the measures the tests compare with.
#pragma once

#include <gtest/gtest.h>
#include "tests/support/trapped_body.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "host/runtime/host_session.h"
#include "host/runtime/mathutil.h"
#include "host/runtime/sfrt.h"
#include "host/standin/test_hooks.h"
#include "model/linalg/run_time_checks.h"

namespace linalg_test {

using Matrix = std::array<double, 9>;  // column-major, as the routines take it

constexpr double kEps = 2.220446049250313e-16;

// A matrix from its rows.
inline Matrix rows(double a11, double a12, double a13, double a21, double a22, double a23,
                   double a31, double a32, double a33) {
  return {a11, a21, a31, a12, a22, a32, a13, a23, a33};
}
inline double& el(Matrix& m, int i, int j) { return m[(i - 1) + 3 * (j - 1)]; }
inline double el(const Matrix& m, int i, int j) { return m[(i - 1) + 3 * (j - 1)]; }

inline double (&raw(Matrix& m))[9] { return *reinterpret_cast<double(*)[9]>(m.data()); }
inline const double (&raw(const Matrix& m))[9] {
  return *reinterpret_cast<const double(*)[9]>(m.data());
}

inline Matrix product(const Matrix& a, const Matrix& b) {
  Matrix c{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      long double sum = 0;
      for (int l = 1; l <= 3; ++l) sum += static_cast<long double>(el(a, i, l)) * el(b, l, j);
      el(c, i, j) = static_cast<double>(sum);
    }
  return c;
}
inline Matrix transpose(const Matrix& a) {
  Matrix t{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) el(t, i, j) = el(a, j, i);
  return t;
}
inline Matrix diag(double a, double b, double c) { return rows(a, 0, 0, 0, b, 0, 0, 0, c); }
inline Matrix identity() { return diag(1, 1, 1); }
inline Matrix difference(const Matrix& a, const Matrix& b) {
  Matrix d{};
  for (int k = 0; k < 9; ++k) d[k] = a[k] - b[k];
  return d;
}
// The 1-norm: the largest column sum of magnitudes.
inline double norm1(const Matrix& a) {
  double n = 0;
  for (int j = 1; j <= 3; ++j) {
    double sum = 0;
    for (int i = 1; i <= 3; ++i) sum += std::fabs(el(a, i, j));
    n = std::max(n, sum);
  }
  return n;
}
inline double max_abs(const Matrix& a) {
  double n = 0;
  for (double v : a) n = std::max(n, std::fabs(v));
  return n;
}

// Distance in units in the last place between two finite doubles.
inline int64_t ulps_between(double a, double b) {
  auto key = [](double x) {
    int64_t i;
    std::memcpy(&i, &x, sizeof i);
    return i < 0 ? INT64_MIN - i : i;
  };
  const int64_t d = key(a) - key(b);
  return d < 0 ? -d : d;
}

inline bool is_negative_zero(double x) { return x == 0.0 && std::signbit(x); }

// A random orthogonal matrix: the Q of a Gram–Schmidt on a random Gaussian
// matrix, twice orthogonalized.
inline Matrix random_orthogonal(std::mt19937_64& rng) {
  std::normal_distribution<double> gauss;
  Matrix q{};
  for (double& v : q) v = gauss(rng);
  for (int j = 1; j <= 3; ++j) {
    for (int pass = 0; pass < 2; ++pass) {
      for (int l = 1; l < j; ++l) {
        double dot = 0;
        for (int i = 1; i <= 3; ++i) dot += el(q, i, l) * el(q, i, j);
        for (int i = 1; i <= 3; ++i) el(q, i, j) -= dot * el(q, i, l);
      }
    }
    double n = 0;
    for (int i = 1; i <= 3; ++i) n += el(q, i, j) * el(q, i, j);
    n = std::sqrt(n);
    for (int i = 1; i <= 3; ++i) el(q, i, j) /= n;
  }
  return q;
}

inline Matrix random_matrix(std::mt19937_64& rng, double low = -1.0, double high = 1.0) {
  std::uniform_real_distribution<double> uniform(low, high);
  Matrix a{};
  for (double& v : a) v = uniform(rng);
  return a;
}

// The arm Jacobian of chart 2 at joint angles q (the block's formulas, with the
// host's sin and cos as the block calls them).
inline Matrix arm_jacobian(double q1, double q2, double q3) {
  const double s1 = muDoubleScalarSin(q1), c1 = muDoubleScalarCos(q1);
  const double s2 = muDoubleScalarSin(q2), c2 = muDoubleScalarCos(q2);
  const double s23 = muDoubleScalarSin(q2 + q3), c23 = muDoubleScalarCos(q2 + q3);
  return rows((((-s1) * c2 - 0.3 * c1) + (0.5 * s1) * s23) - (0.2 * s1) * c23,
              ((-c1) * s2 - (0.5 * c1) * c23) - (0.2 * c1) * s23,
              (-0.5 * c1) * c23 - (0.2 * c1) * s23,
              ((-0.3 * s1 + c1 * c2) - (0.5 * c1) * s23) + (0.2 * c1) * c23,
              ((-s1) * s2 - (0.5 * s1) * c23) - (0.2 * s1) * s23,
              (-0.5 * s1) * c23 - (0.2 * s1) * s23,  //
              0.0, (0.5 * s23 - c2) - 0.2 * c23, 0.5 * s23 - 0.2 * c23);
}

// The base of the linear-algebra tests: a check site of chart 2, a clean host, and no MATLAB array
// left behind.
class LinalgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::reset_host_state();
    arrays_at_start_ = host::live_arrays();
  }
  void TearDown() override {
    host::reset_host_state();
    EXPECT_EQ(host::live_arrays(), arrays_at_start_) << "MATLAB arrays left alive";
  }

  // Runs `body` under a trap of its own; gives the error text when it
  // raised, kReturned when it returned.
  static constexpr const char* kReturned = test_support::kReturned;
  template <typename Body>
  static std::string trapped(Body body) {
    return test_support::run_trapped_body(body);
  }

  // Machine 0, chart 2, instance 1: what the checks report a refused index with.
  const CheckSite& site() const { return site_; }

 private:
  CheckSite site_{0, 2, 1};
  long arrays_at_start_ = 0;
};

// The error text names the identifier first ("identifier: message").
inline bool raised_identifier(const std::string& text, const std::string& identifier) {
  return text.rfind(identifier + ":", 0) == 0;
}

}  // namespace linalg_test
