// Chart 2's cost, side by side: one outputs call of each chart through the
// built library (debugger registered, no observer), the bare pseudo-inverse
// with all its checks, and as anchors Eigen's JacobiSVD and LAPACK's dgesvd
// pseudo-inverses of the same matrices, the whole step written on Eigen, the
// sines and cosines the block needs and the host's own share of a call. Every
// benchmark cycles through the same 64 arm poses. Each run ends with the
// ratios that say how far the library is from bare Eigen, also as measured
// from interleaved passes, the steadier figure on a busy machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "host/runtime/host_session.h"
#include "host/runtime/mathutil.h"
#include "model/linalg/linalg.h"
#include "sim/engine/chart_ports.h"

#if VARNHOLT_BENCH_EIGEN
#include <Eigen/Dense>
#endif

#if VARNHOLT_BENCH_LAPACK
extern "C" void dgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, double* a,
                        const int* lda, double* s, double* u, const int* ldu, double* vt,
                        const int* ldvt, double* work, const int* lwork, int* info,
                        size_t jobu_length, size_t jobvt_length);
#endif

namespace {

constexpr double kEps = 2.220446049250313e-16;
constexpr int kPoses = 64;  // a power of two: the index wraps with a mask

struct Pose {
  double u[6];  // the block's input: angles, then the desired velocity
  double J[9];  // the arm Jacobian at the angles, column-major
};

// The block's Jacobian formulas, in the block's order of operations, with the
// host's sin and cos.
void jacobian(double q1, double q2, double q3, double (&J)[9]) {
  const double s1 = muDoubleScalarSin(q1), c1 = muDoubleScalarCos(q1);
  const double s2 = muDoubleScalarSin(q2), c2 = muDoubleScalarCos(q2);
  const double s23 = muDoubleScalarSin(q2 + q3), c23 = muDoubleScalarCos(q2 + q3);
  J[0] = (((-s1) * c2 - 0.3 * c1) + (0.5 * s1) * s23) - (0.2 * s1) * c23;
  J[1] = ((-0.3 * s1 + c1 * c2) - (0.5 * c1) * s23) + (0.2 * c1) * c23;
  J[2] = 0.0;
  J[3] = ((-c1) * s2 - (0.5 * c1) * c23) - (0.2 * c1) * s23;
  J[4] = ((-s1) * s2 - (0.5 * s1) * c23) - (0.2 * s1) * s23;
  J[5] = (0.5 * s23 - c2) - 0.2 * c23;
  J[6] = (-0.5 * c1) * c23 - (0.2 * c1) * s23;
  J[7] = (-0.5 * s1) * c23 - (0.2 * s1) * s23;
  J[8] = 0.5 * s23 - 0.2 * c23;
}

const std::array<Pose, kPoses>& poses() {
  static const std::array<Pose, kPoses> all = [] {
    std::array<Pose, kPoses> p{};
    std::mt19937_64 rng(2024);
    std::uniform_real_distribution<double> angle(-M_PI, M_PI), speed(-1, 1);
    for (Pose& pose : p) {
      for (int k = 0; k < 3; ++k) pose.u[k] = angle(rng);
      for (int k = 3; k < 6; ++k) pose.u[k] = speed(rng);
      jacobian(pose.u[0], pose.u[1], pose.u[2], pose.J);
    }
    return p;
  }();
  return all;
}

// ---------------------------------------------------------------------------
// The pseudo-inverses.

void BM_Pinv(benchmark::State& state) {
  const CheckSite site{0, 2, 1};
  const auto& p = poses();
  double X[9];
  int i = 0;
  for (auto _ : state) {
    pinv(site, p[i].J, X);
    benchmark::DoNotOptimize(X);
    i = (i + 1) & (kPoses - 1);
  }
}
BENCHMARK(BM_Pinv);

// The decomposition alone, for the share of the pseudo-inverse it takes.
void BM_Svd(benchmark::State& state) {
  const CheckSite site{0, 2, 1};
  const auto& p = poses();
  double U[9], S[3], V[9];
  int i = 0;
  for (auto _ : state) {
    eml_xgesvd(site, p[i].J, U, S, V);
    benchmark::DoNotOptimize(U);
    benchmark::DoNotOptimize(S);
    benchmark::DoNotOptimize(V);
    i = (i + 1) & (kPoses - 1);
  }
}
BENCHMARK(BM_Svd);

#if VARNHOLT_BENCH_EIGEN
// The pseudo-inverse through Eigen's two-sided Jacobi SVD, with the same
// tolerance rule as the block's pinv.
Eigen::Matrix3d eigen_pinv(const Eigen::Matrix3d& J) {
  const Eigen::JacobiSVD<Eigen::Matrix3d> svd(J, Eigen::ComputeFullU | Eigen::ComputeFullV);
  const Eigen::Vector3d& s = svd.singularValues();
  const double tol = (3.0 * s(0)) * kEps;
  Eigen::Matrix3d X = Eigen::Matrix3d::Zero();
  for (int k = 0; k < 3 && s(k) > tol; ++k) {
    X.noalias() += svd.matrixV().col(k) * (1.0 / s(k)) * svd.matrixU().col(k).transpose();
  }
  return X;
}

void BM_EigenJacobiPinv(benchmark::State& state) {
  const auto& p = poses();
  int i = 0;
  for (auto _ : state) {
    const Eigen::Matrix3d X = eigen_pinv(Eigen::Map<const Eigen::Matrix3d>(p[i].J));
    benchmark::DoNotOptimize(X.data());
    i = (i + 1) & (kPoses - 1);
  }
}
BENCHMARK(BM_EigenJacobiPinv);

// Chart 2's step as one would write it on Eigen, without a host, checks or
// debugger: the C library's sines and cosines, the Jacobian, the Jacobi SVD
// pseudo-inverse and its product with the desired velocity.
Eigen::Vector3d eigen_step(const Pose& pose) {
  const double* u = pose.u;
  double J[9];
  jacobian(u[0], u[1], u[2], J);
  return eigen_pinv(Eigen::Map<const Eigen::Matrix3d>(J)) *
         Eigen::Map<const Eigen::Vector3d>(u + 3);
}

void BM_EigenStep(benchmark::State& state) {
  const auto& p = poses();
  int i = 0;
  for (auto _ : state) {
    const Eigen::Vector3d y = eigen_step(p[i]);
    benchmark::DoNotOptimize(y.data());
    i = (i + 1) & (kPoses - 1);
  }
}
BENCHMARK(BM_EigenStep);
#endif

#if VARNHOLT_BENCH_LAPACK
void BM_LapackDgesvdPinv(benchmark::State& state) {
  const auto& p = poses();
  double X[9];
  int i = 0;
  for (auto _ : state) {
    double a[9], s[3], u[9], vt[9], work[64];
    std::copy(p[i].J, p[i].J + 9, a);
    const int n = 3, lwork = 64;
    int info = 0;
    dgesvd_("A", "A", &n, &n, a, &n, s, u, &n, vt, &n, work, &lwork, &info, 1, 1);
    const double tol = (3.0 * s[0]) * kEps;
    std::fill(X, X + 9, 0.0);
    for (int k = 0; k < 3 && s[k] > tol; ++k) {
      const double z = 1.0 / s[k];
      for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) X[row + 3 * col] += vt[k + 3 * row] * z * u[col + 3 * k];
    }
    benchmark::DoNotOptimize(X);
    i = (i + 1) & (kPoses - 1);
  }
}
BENCHMARK(BM_LapackDgesvdPinv);
#endif

// The six sines and cosines one chart 2 step takes, through the host's math.
void BM_Chart2SinCos(benchmark::State& state) {
  const auto& p = poses();
  int i = 0;
  for (auto _ : state) {
    const double* u = p[i].u;
    double r[6] = {muDoubleScalarSin(u[0]),        muDoubleScalarCos(u[0]),
                   muDoubleScalarSin(u[1]),        muDoubleScalarCos(u[1]),
                   muDoubleScalarSin(u[1] + u[2]), muDoubleScalarCos(u[1] + u[2])};
    benchmark::DoNotOptimize(r);
    i = (i + 1) & (kPoses - 1);
  }
}
BENCHMARK(BM_Chart2SinCos);

// ---------------------------------------------------------------------------
// One outputs call through the built library, as the host makes it.

class StartedBlock {
 public:
  explicit StartedBlock(int chart) : block_(nullptr, nullptr) {
    std::string error;
    if (!library_.open(VARNHOLT_MODEL_LIBRARY_PATH, &error)) {
      std::fprintf(stderr, "cannot load the model library: %s\n", error.c_str());
      return;
    }
    host::debugger::set_observer(nullptr);
    host::BlockSpec block_spec = sim::chart_block_spec(chart);
    block_ = host::make_block(block_spec);
    for (int code : {kMethodSetWorkWidths, kMethodStart, kMethodInitializeConditions}) {
      if (!host::call_method(library_.entry(), block_.get(), code).ok) return;
    }
    ready_ = true;
  }
  ~StartedBlock() {
    if (ready_) host::call_method(library_.entry(), block_.get(), kMethodTerminate);
  }
  bool ready() const { return ready_; }
  SimBlock* block() { return block_.get(); }
  host::MexFunction entry() const { return library_.entry(); }

 private:
  host::ModelLibrary library_;
  std::unique_ptr<SimBlock, void (*)(SimBlock*)> block_;
  bool ready_ = false;
};

void outputs_calls(benchmark::State& state, int chart) {
  StartedBlock started(chart);
  if (!started.ready()) {
    state.SkipWithError("the block did not start");
    return;
  }
  SimBlock* b = started.block();
  const auto& p = poses();
  std::vector<double>& input = b->inputs[0];
  int i = 0;
  for (auto _ : state) {
    std::copy(p[i].u, p[i].u + input.size(), input.begin());
    host::MexOutcome outcome = host::call_method(started.entry(), b, kMethodOutputs);
    benchmark::DoNotOptimize(outcome.ok);
    i = (i + 1) & (kPoses - 1);
  }
  if (b->has_error_status) state.SkipWithError(b->error_status.c_str());
}

// The host's own share of a call: call_method round an entry point that only
// reads the method code, as the library's entry does first.
void BM_HostMethodCall(benchmark::State& state) {
  static double seen = 0;
  auto block = host::make_block(host::BlockSpec{});
  const host::MexFunction entry = [](int, mxArray*[], int, const mxArray* prhs[]) {
    seen = mxGetScalar(prhs[3]);
  };
  for (auto _ : state) {
    host::MexOutcome outcome = host::call_method(entry, block.get(), kMethodOutputs);
    benchmark::DoNotOptimize(outcome.ok);
  }
  benchmark::DoNotOptimize(seen);
}
BENCHMARK(BM_HostMethodCall);

void BM_Chart1OutputsCall(benchmark::State& state) { outputs_calls(state, 1); }
void BM_Chart2OutputsCall(benchmark::State& state) { outputs_calls(state, 2); }
void BM_Chart3OutputsCall(benchmark::State& state) { outputs_calls(state, 3); }
BENCHMARK(BM_Chart1OutputsCall);
BENCHMARK(BM_Chart2OutputsCall);
BENCHMARK(BM_Chart3OutputsCall);

#if VARNHOLT_BENCH_EIGEN
// A ratio from interleaved passes: one pass of `ours` over the 64 poses, then
// one of `theirs`, again and again; the ratio of the fastest pass of each. A
// machine busy with other work slows both sides of a pair alike, and the
// fastest pass is the one it disturbed least, so this ratio holds steady where
// the two benchmarks' own times, taken apart, drift with the load.
template <typename Ours, typename Theirs>
void interleaved_passes(benchmark::State& state, Ours ours, Theirs theirs) {
  using Clock = std::chrono::steady_clock;
  double best_ours = 1e300, best_theirs = 1e300;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int k = 0; k < kPoses; ++k) ours(k);
    const auto t1 = Clock::now();
    for (int k = 0; k < kPoses; ++k) theirs(k);
    const auto t2 = Clock::now();
    best_ours = std::min(best_ours, std::chrono::duration<double>(t1 - t0).count());
    best_theirs = std::min(best_theirs, std::chrono::duration<double>(t2 - t1).count());
  }
  state.counters["ratio"] = best_ours / best_theirs;
  state.counters["ours_ns"] = best_ours / kPoses * 1e9;
  state.counters["theirs_ns"] = best_theirs / kPoses * 1e9;
}

void BM_PassesPinvOverEigenPinv(benchmark::State& state) {
  const CheckSite site{0, 2, 1};
  const auto& p = poses();
  double X[9];
  interleaved_passes(
      state,
      [&](int k) {
        pinv(site, p[k].J, X);
        benchmark::DoNotOptimize(X);
      },
      [&](int k) {
        const Eigen::Matrix3d E = eigen_pinv(Eigen::Map<const Eigen::Matrix3d>(p[k].J));
        benchmark::DoNotOptimize(E.data());
      });
}
BENCHMARK(BM_PassesPinvOverEigenPinv);

void BM_PassesChart2CallOverEigenStep(benchmark::State& state) {
  StartedBlock started(2);
  if (!started.ready()) {
    state.SkipWithError("the block did not start");
    return;
  }
  SimBlock* b = started.block();
  const auto& p = poses();
  std::vector<double>& input = b->inputs[0];
  interleaved_passes(
      state,
      [&](int k) {
        std::copy(p[k].u, p[k].u + input.size(), input.begin());
        host::MexOutcome outcome = host::call_method(started.entry(), b, kMethodOutputs);
        benchmark::DoNotOptimize(outcome.ok);
      },
      [&](int k) {
        const Eigen::Vector3d y = eigen_step(p[k]);
        benchmark::DoNotOptimize(y.data());
      });
  if (b->has_error_status) state.SkipWithError(b->error_status.c_str());
}
BENCHMARK(BM_PassesChart2CallOverEigenStep);
#endif

}  // namespace

int main(int argc, char** argv) {
  return bench::run_with_ratios(
      argc, argv,
      {{"BM_Pinv", "BM_EigenJacobiPinv", "BM_PassesPinvOverEigenPinv",
        "the bare pinv, every check on, against Eigen's", 0.90},
       {"BM_Chart2OutputsCall", "BM_EigenStep", "BM_PassesChart2CallOverEigenStep",
        "chart 2's outputs call through mexFunction against its step on Eigen", 1.10}},
      {{"BM_Chart1OutputsCall", 150e-9, "chart 1's outputs call through mexFunction"}});
}
