// The FMU state: a run split at t = 3, its state serialized and restored into
// a fresh instance (in this process and in another), continues exactly as
// the run made in one go; a state restores more than once and does not
// change after it was taken; bytes that are not a state of this FMU are
// refused and the instance keeps its own, crafted ones in bounded memory; the
// states an instance handed out die with it.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "tests/fmu/cycle_rows.h"
#include "tests/fmu/importer.h"
#include "tests/fmu/me_rk4.h"
#include "tests/fmu/simulator_trace.h"
#include "tests/support/programs.h"

namespace {

using fmutest::Instance;
using fmutest::Row;

constexpr double kStop = 4.0;
constexpr long kSplit = 300;  // communication points of 0.01 s: t = 3
constexpr long kEnd = 400;

// The rows at communication points from + 1 .. to (0.01 s apart): the FMU's
// own RK4 in co-simulation, the importer's in model exchange.
std::vector<Row> run(Instance* fmu, long from, long to) {
  std::vector<Row> rows;
  if (fmu->type() == fmi2CoSimulation) {
    for (long k = from; k < to; ++k) {
      EXPECT_EQ(fmu->api().fmi2DoStep(fmu->c(), k * 0.01, 0.01, fmi2True), fmi2OK)
          << fmu->log_text();
      rows.push_back(fmutest::trace_row(fmu));
    }
    return rows;
  }
  fmutest::MeRk4 rk4(fmu, static_cast<double>(10 * from) * 1e-3);
  for (long n = 10 * from; n < 10 * to; ++n) {
    EXPECT_EQ(rk4.step(1e-3, static_cast<double>(n + 1) * 1e-3), fmi2OK) << fmu->log_text();
    if ((n + 1) % 10 == 0) rows.push_back(rk4.row());
  }
  return rows;
}

void start(Instance* fmu) {
  ASSERT_EQ(fmu->start({}, {}, kStop), fmi2OK) << fmu->log_text();
  if (fmu->type() == fmi2ModelExchange) {
    ASSERT_EQ(fmutest::enter_continuous_time(fmu), fmi2OK);
  }
}

void expect_same_rows(const std::vector<Row>& a, const std::vector<Row>& b,
                      const std::string& what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (size_t i = 0; i < a.size(); ++i)
    ASSERT_EQ(fmutest::bit_difference(a[i], b[i]), "") << what << ", row " << i;
}

std::vector<Row> tail(const std::vector<Row>& rows, long from) {
  return std::vector<Row>(rows.begin() + from, rows.end());
}

const fmi2Type kTypes[] = {fmi2CoSimulation, fmi2ModelExchange};
const char* name_of(fmi2Type t) {
  return t == fmi2CoSimulation ? "co-simulation" : "model exchange";
}

TEST(FmuState, ASplitRunRestoredIntoAFreshInstanceContinuesBitForBit) {
  for (fmi2Type type : kTypes) {
    const std::string what = name_of(type);
    Instance whole(type);
    start(&whole);
    const std::vector<Row> all = run(&whole, 0, kEnd);

    Instance first(type);
    start(&first);
    run(&first, 0, kSplit);
    const std::string bytes = first.serialized_state();

    // Straight after fmi2Instantiate: no setup, no initialization.
    Instance fresh(type, "fresh");
    ASSERT_EQ(fresh.restore(bytes), fmi2OK) << what << "\n" << fresh.log_text();
    expect_same_rows(run(&fresh, kSplit, kEnd), tail(all, kSplit), what + ", restored");
    // The same state once more, into the instance that ran on from it.
    ASSERT_EQ(fresh.restore(bytes), fmi2OK) << what << "\n" << fresh.log_text();
    expect_same_rows(run(&fresh, kSplit, kEnd), tail(all, kSplit), what + ", restored twice");
    // Taking the state changed nothing in the instance it came from.
    expect_same_rows(run(&first, kSplit, kEnd), tail(all, kSplit), what + ", the saved instance");
    EXPECT_TRUE(fresh.log().empty()) << fresh.log_text();
  }
}

TEST(FmuState, RestoredInAnotherProcessTheRunContinuesBitForBit) {
  for (fmi2Type type : kTypes) {
    const std::string what = name_of(type);
    Instance whole(type);
    start(&whole);
    const std::vector<Row> all = run(&whole, 0, kSplit + 50);
    Instance first(type);
    start(&first);
    run(&first, 0, kSplit);
    testsupport::ScratchDir dir;
    std::ofstream(dir / "state", std::ios::binary) << first.serialized_state();

    const testsupport::ProgramRun other =
        testsupport::run_argv({VARNHOLT_FMU_CYCLE_PATH, type == fmi2CoSimulation ? "cs" : "me",
                               "50", "--restore", dir / "state"});
    ASSERT_EQ(other.exit_code, 0) << what << "\n" << other.err;
    EXPECT_EQ(other.err, "") << what << ": nothing is printed beside the rows";
    const std::vector<Row> rows = fmutest::csv_rows(testsupport::lines_of(other.out));
    // Its first row is the restored point itself, t = 3.
    ASSERT_EQ(rows.size(), 51u) << what;
    expect_same_rows(std::vector<Row>(rows.begin() + 1, rows.end()), tail(all, kSplit), what);
    EXPECT_EQ(rows[0][0], 3.0) << what;
  }
}

TEST(FmuState, AStateCopyStaysAsTakenAndIsOverwrittenOnlyWhenHandedBack) {
  Instance fmu(fmi2CoSimulation);
  start(&fmu);
  run(&fmu, 0, 100);
  fmi2FMUstate at_one = nullptr, moving = nullptr;
  ASSERT_EQ(fmu.api().fmi2GetFMUstate(fmu.c(), &at_one), fmi2OK);
  ASSERT_EQ(fmu.api().fmi2GetFMUstate(fmu.c(), &moving), fmi2OK);
  const std::vector<Row> second = run(&fmu, 100, 200);
  // Handed back, a copy is overwritten in place with the state now (t = 2).
  fmi2FMUstate before = moving;
  ASSERT_EQ(fmu.api().fmi2GetFMUstate(fmu.c(), &moving), fmi2OK);
  EXPECT_EQ(moving, before);
  ASSERT_EQ(fmu.api().fmi2SetFMUstate(fmu.c(), at_one), fmi2OK) << fmu.log_text();
  expect_same_rows(run(&fmu, 100, 200), second, "from t = 1");
  ASSERT_EQ(fmu.api().fmi2SetFMUstate(fmu.c(), moving), fmi2OK) << fmu.log_text();
  double t = 0;
  ASSERT_EQ(fmu.api().fmi2GetRealStatus(fmu.c(), fmi2LastSuccessfulTime, &t), fmi2OK);
  EXPECT_EQ(t, 2.0);
  EXPECT_EQ(fmu.api().fmi2FreeFMUstate(fmu.c(), &at_one), fmi2OK);
  EXPECT_EQ(fmu.api().fmi2FreeFMUstate(fmu.c(), &moving), fmi2OK);
  fmi2FMUstate none = nullptr;
  EXPECT_EQ(fmu.api().fmi2FreeFMUstate(fmu.c(), &none), fmi2OK);  // nothing to free
  EXPECT_TRUE(fmu.log().empty()) << fmu.log_text();
  // A copy once freed is not taken for a state.
  EXPECT_EQ(fmu.api().fmi2SetFMUstate(fmu.c(), before), fmi2Error);
  EXPECT_NE(fmu.log_text().find("fmi2SetFMUstate"), std::string::npos) << fmu.log_text();
}

TEST(FmuState, BytesThatAreNotAStateOfThisFmuAreRefusedAndTheInstanceKeepsItsState) {
  Instance whole(fmi2CoSimulation);
  start(&whole);
  const std::vector<Row> all = run(&whole, 0, 101);
  Instance source(fmi2CoSimulation), me_source(fmi2ModelExchange);
  start(&source);
  start(&me_source);
  run(&source, 0, 30);
  const std::string good = source.serialized_state();
  const std::string me_state = me_source.serialized_state();

  auto changed = [&](size_t at, char by) {
    std::string b = good;
    b[at] = static_cast<char>(b[at] ^ by);
    return b;
  };
  const struct {
    const char* what;
    std::string bytes;
    const char* logged;  // a piece of the log message
  } cases[] = {
      {"no bytes", "", "magic"},
      {"foreign bytes", std::string("PK\x03\x04 certainly not a state of ours", 34), "magic"},
      {"another format version", changed(8, 0x02), "format version"},
      {"another FMU's GUID", changed(17, 0x01), "GUID"},
      {"truncated by one byte", good.substr(0, good.size() - 1), "truncated"},
      {"cut inside the header", good.substr(0, 20), "ends early"},
      {"one byte more", good + "x", "lengthened"},
      {"a damaged byte in the payload", changed(good.size() - 40, 0x10), "checksum"},
      {"a model-exchange state", me_state, "model-exchange"},
  };
  Instance fmu(fmi2CoSimulation);
  start(&fmu);
  run(&fmu, 0, 100);
  for (const auto& c : cases) {
    fmu.clear_log();
    EXPECT_EQ(fmu.restore(c.bytes), fmi2Error) << c.what;
    EXPECT_NE(fmu.log_text().find(c.logged), std::string::npos) << c.what << ": " << fmu.log_text();
    EXPECT_NE(fmu.log_text().find("FMUstate"), std::string::npos) << c.what << ": names the call";
  }
  // Still at t = 1, where it was: the next step is the run's own.
  expect_same_rows(run(&fmu, 100, 101), tail(all, 100), "after the refusals");
}

// --- crafted bytes -----------------------------------------------------------

void put(std::string* out, uint64_t v, int width) {
  for (int i = 0; i < width; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

uint64_t fnv1a(const std::string& bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char ch : bytes) {
    hash ^= ch;
    hash *= 1099511628211ull;
  }
  return hash;
}

// `good` with its payload replaced and sealed again: the right length and a
// checksum that matches, as anyone can make them.
std::string resealed(const std::string& good, const std::string& payload) {
  const size_t guid_length =
      static_cast<unsigned char>(good[12]) | static_cast<unsigned char>(good[13]) << 8;
  std::string out = good.substr(0, 16 + guid_length);
  put(&out, payload.size(), 8);
  put(&out, fnv1a(payload), 8);
  return out + payload;
}

// A running co-simulation state's payload up to its first block state: the
// interface, the mode, the reals, the experiment, the integrator and the
// block count (laid out as the FMU writes them).
std::string payload_before_blocks(const std::string& good) {
  const size_t guid_length =
      static_cast<unsigned char>(good[12]) | static_cast<unsigned char>(good[13]) << 8;
  // Every variable has a double there, by value reference.
  const size_t variables = fmutest::loaded_fmu().description.variables.size();
  const size_t fixed =
      2 + 8 * variables + 1 + (1 + 8 + 8 + 1 + 8) + 1 + (1 + 8 + 8 + 24 + 8 + 8 + 8) + 1;
  return good.substr(16 + guid_length + 16, fixed);
}

// A first block state that claims a 1-by-`elements` struct of `fields`
// fields (their names given, distinct), then `nulls` null values and the end.
std::string claiming(const std::string& good, uint64_t fields, uint64_t elements, size_t nulls) {
  std::string p = payload_before_blocks(good);
  put(&p, 2, 1);  // struct
  put(&p, 0, 1);  // real
  put(&p, 2, 4);  // two dimensions
  put(&p, 1, 8);
  put(&p, elements, 8);
  put(&p, fields, 4);
  for (uint64_t f = 0; f < fields; ++f) {
    char name[24];
    std::snprintf(name, sizeof name, "f%07llu", static_cast<unsigned long long>(f));
    put(&p, 8, 4);
    p.append(name, 8);
  }
  p.append(nulls, '\0');
  return resealed(good, p);
}

struct Crafted {
  std::string what, bytes;
  const char* logged;
};

std::vector<Crafted> crafted_states(const std::string& good) {
  std::vector<Crafted> out;
  // Growing claims, up to 28 billion fields of elements.
  const struct {
    uint64_t fields, elements;
    size_t nulls;
    const char* logged;
  } claims[] = {
      {7, 1, 0, "ends early"},
      {16, 16, 0, "more struct fields than bytes"},
      {17, 1, 17, "a struct of 17 fields (at most 16 here)"},
      {1, 1000, 1000, "a value of 1000 elements (at most 16 here)"},
      {16, 140000, 0, "a size larger than its bytes"},
      {2000, 30000, 0, "a size larger than its bytes"},
      {5000, 30000, 0, "a state of this FMU has at most"},
      {20000, 140000, 0, "a state of this FMU has at most"},
      {200000, 140000, 0, "a state of this FMU has at most"},
  };
  for (const auto& c : claims)
    out.push_back(
        {std::to_string(c.fields) + " fields x " + std::to_string(c.elements) + " elements",
         claiming(good, c.fields, c.elements, c.nulls), c.logged});
  // A field nested below a block's own fields.
  std::string nested = payload_before_blocks(good);
  for (int level = 0; level < 3; ++level) {
    put(&nested, 2, 1);
    put(&nested, 0, 1);
    put(&nested, 2, 4);
    put(&nested, 1, 8);
    put(&nested, 1, 8);
    put(&nested, 1, 4);
    put(&nested, 1, 4);
    nested += "s";
  }
  out.push_back(
      {"structs nested three deep", resealed(good, nested), "nested more than 1 levels deep"});
  return out;
}

// The address space this process may still take: more and an allocation
// fails (out of memory).
void limit_address_space(size_t headroom) {
  size_t pages = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%zu", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  const rlim_t limit = pages * static_cast<size_t>(sysconf(_SC_PAGESIZE)) + headroom;
  const rlimit r = {limit, limit};
  setrlimit(RLIMIT_AS, &r);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceCanBeLimited = false;  // the sanitizer reserves terabytes
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSpaceCanBeLimited = false;
#else
constexpr bool kAddressSpaceCanBeLimited = true;
#endif
#else
constexpr bool kAddressSpaceCanBeLimited = true;
#endif

TEST(FmuState, CraftedClaimsResealedAreRefusedInBoundedMemoryAndTheInstanceStepsOn) {
  Instance whole(fmi2CoSimulation);
  start(&whole);
  const std::vector<Row> all = run(&whole, 0, 101);
  Instance fmu(fmi2CoSimulation);
  start(&fmu);
  run(&fmu, 0, 100);
  const std::vector<Crafted> cases = crafted_states(fmu.serialized_state());

  if (kAddressSpaceCanBeLimited) {
    // In a child whose address space may grow by 64 MiB (a real state takes
    // some kilobytes; 5000 fields of 30000 elements took 1.1 GiB): any
    // refusal but the expected one, for want of memory above all, fails it.
    EXPECT_EXIT(
        {
          limit_address_space(64u << 20);
          int failures = 0;
          for (const Crafted& c : cases) {
            fmu.clear_log();
            fmi2FMUstate state = nullptr;
            failures += fmu.api().fmi2DeSerializeFMUstate(fmu.c(), c.bytes.data(), c.bytes.size(),
                                                          &state) != fmi2Error;
            failures += fmu.log_text().find(c.logged) == std::string::npos;
          }
          std::fflush(nullptr);
          _exit(failures);
        },
        ::testing::ExitedWithCode(0), "");
  }
  for (const Crafted& c : cases) {
    fmu.clear_log();
    EXPECT_EQ(fmu.restore(c.bytes), fmi2Error) << c.what;
    EXPECT_NE(fmu.log_text().find("fmi2DeSerializeFMUstate: refused: "), std::string::npos)
        << c.what;
    EXPECT_NE(fmu.log_text().find(c.logged), std::string::npos) << c.what << ": " << fmu.log_text();
  }
  // Not in error, and where it was: the next step is the run's own.
  expect_same_rows(run(&fmu, 100, 101), tail(all, 100), "after the crafted states");
}

TEST(FmuState, StatesTheImporterNeverFreedDieWithTheirInstanceAndAreNoOthers) {
  Instance other(fmi2CoSimulation);
  start(&other);
  fmi2FMUstate taken = nullptr, deserialized = nullptr;
  std::string bytes;
  {
    Instance owner(fmi2CoSimulation, "owner");
    start(&owner);
    ASSERT_EQ(owner.api().fmi2GetFMUstate(owner.c(), &taken), fmi2OK);
    bytes = owner.serialized_state();
    ASSERT_EQ(
        owner.api().fmi2DeSerializeFMUstate(owner.c(), bytes.data(), bytes.size(), &deserialized),
        fmi2OK);
    // A state belongs to the instance that gave it out; its bytes restore
    // anywhere.
    EXPECT_EQ(other.api().fmi2SetFMUstate(other.c(), taken), fmi2Error);
    EXPECT_NE(other.log_text().find("not one this instance gave out"), std::string::npos)
        << other.log_text();
  }  // freed with both states still held
  // The pointers are dead: refused, never read or freed again.
  for (fmi2FMUstate dead : {taken, deserialized}) {
    other.clear_log();
    fmi2FMUstate state = dead;
    EXPECT_EQ(other.api().fmi2FreeFMUstate(other.c(), &state), fmi2Error);
    EXPECT_EQ(other.api().fmi2SetFMUstate(other.c(), dead), fmi2Error);
    EXPECT_NE(other.log_text().find(
                  "fmi2FreeFMUstate: refused: the FMU state pointer is not one this instance "
                  "gave out (or it was freed)"),
              std::string::npos)
        << other.log_text();
  }
  EXPECT_EQ(other.restore(bytes), fmi2OK) << other.log_text();
  EXPECT_EQ(other.api().fmi2DoStep(other.c(), 0, 0.01, fmi2True), fmi2OK) << other.log_text();
}

size_t heap_in_use() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

TEST(FmuState, InstancesFreedWithTheirStatesHeldLeaveTheHeapAsItWas) {
  // fmu_cycle's `states` run checks the same under valgrind (nothing lost);
  // here the heap of the C library says that nothing stays reachable either
  // (a sanitizer's allocator reports nothing, and this passes there as is).
  auto cycles = [](int n) {
    for (int k = 0; k < n; ++k) {
      Instance fmu(k % 2 ? fmi2ModelExchange : fmi2CoSimulation);
      start(&fmu);
      const std::string bytes = fmu.serialized_state();
      fmi2FMUstate taken = nullptr, deserialized = nullptr;
      ASSERT_EQ(fmu.api().fmi2GetFMUstate(fmu.c(), &taken), fmi2OK);
      ASSERT_EQ(
          fmu.api().fmi2DeSerializeFMUstate(fmu.c(), bytes.data(), bytes.size(), &deserialized),
          fmi2OK);
    }
  };
  cycles(5);  // the loader's and the library's first-use allocations
  const size_t before = heap_in_use();
  cycles(300);  // some 800 KB of states if they outlived their instances
  EXPECT_LT(heap_in_use(), before + (64u << 10));
}

}  // namespace
