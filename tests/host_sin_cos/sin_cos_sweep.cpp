// The long check of the host's sin and cos, kept out of CI: N random doubles
// against libquadmath with a rounding test, counting disagreements (and any
// result of the pair that differs from the separate function's), arguments
// quad cannot decide, and entries into the exact path; it prints the arguments
// found closest to a rounding boundary, the candidates for the hard-argument
// table that scripts/generate_sin_cos_reference.py turns into reference rows.
//
//   sin_cos_sweep COUNT SEED RANGE [KEEP]
//   RANGE: "bits" (uniform over the bit patterns of finite doubles), or a
//   number R (uniform in [-R, R)).
#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "host/crmath/sin_cos.h"
#include "tests/host_sin_cos/quad_reference.h"

namespace {

using sin_cos_test::QuadReference;
using sin_cos_test::Trig;

struct Candidate {
  double distance;
  double x;
  Trig f;
};

int usage() {
  std::fprintf(stderr, "usage: sin_cos_sweep COUNT SEED RANGE [KEEP]  (RANGE: bits or R)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return usage();
  char* end = nullptr;
  const long long count = std::strtoll(argv[1], &end, 10);
  if (*end != '\0' || count <= 0) return usage();
  const unsigned long long seed = std::strtoull(argv[2], &end, 10);
  if (*end != '\0') return usage();
  const std::string range = argv[3];
  const bool bits = range == "bits";
  const double radius = bits ? 0.0 : std::strtod(argv[3], &end);
  if (!bits && (*end != '\0' || !(radius > 0))) return usage();
  const long keep = argc > 4 ? std::strtol(argv[4], &end, 10) : 20;
  if (argc > 4 && (*end != '\0' || keep < 0)) return usage();

  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> uniform(-radius, radius);
  long long wrong = 0, undecided = 0;
  std::vector<Candidate> hardest;
  const std::uint64_t slow_before = varnholt::sin_cos_slow_path_count();
  for (long long n = 0; n < count; ++n) {
    double x;
    if (bits) {
      const std::uint64_t u = rng();
      std::memcpy(&x, &u, sizeof x);
      if (!std::isfinite(x)) continue;
    } else {
      x = uniform(rng);
    }
    const varnholt::SinCos pair = varnholt::correctly_rounded_sin_cos(x);
    for (Trig f : {Trig::kSin, Trig::kCos}) {
      const double ours =
          f == Trig::kSin ? varnholt::correctly_rounded_sin(x) : varnholt::correctly_rounded_cos(x);
      const double paired = f == Trig::kSin ? pair.sin : pair.cos;
      if (std::memcmp(&paired, &ours, sizeof ours) != 0) {
        ++wrong;
        std::printf("PAIR %a %s pair %a alone %a\n", x, f == Trig::kSin ? "sin" : "cos", paired,
                    ours);
      }
      const QuadReference q = sin_cos_test::quad_reference(x, f);
      if (!q.decided) {
        ++undecided;
        std::printf("undecided %a %s\n", x, f == Trig::kSin ? "sin" : "cos");
        continue;
      }
      if (ours != q.value) {
        ++wrong;
        std::printf("WRONG %a %s ours %a quad %a\n", x, f == Trig::kSin ? "sin" : "cos", ours,
                    q.value);
      }
      // KEEP 0 keeps none (and has no back() to compare with)
      if (keep > 0 &&
          (static_cast<long>(hardest.size()) < keep || q.distance < hardest.back().distance)) {
        hardest.push_back({q.distance, x, f});
        std::sort(hardest.begin(), hardest.end(),
                  [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
        if (static_cast<long>(hardest.size()) > keep) hardest.pop_back();
      }
    }
  }
  const std::uint64_t slow = varnholt::sin_cos_slow_path_count() - slow_before;
  for (const Candidate& c : hardest)
    std::printf("hard %a %s %.3e\n", c.x, c.f == Trig::kSin ? "sin" : "cos", c.distance);
  std::printf("arguments %lld evaluations %lld wrong %lld undecided %lld slow %" PRIu64 "\n", count,
              2 * count, wrong, undecided, slow);
  return wrong == 0 ? 0 : 1;
}
