// The structure check that stands between a state file and libmatio: a file
// the simulator saved passes it; every damage that would make libmatio
// allocate or read what the file does not hold is refused before libmatio sees
// the file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/standin/test_hooks.h"
#include "sim/engine/error.h"
#include "sim/files/mat_file_check.h"
#include "sim/files/state_file.h"
#include "tests/robustness/robustness_support.h"

namespace robustness {
namespace {

class MatFileCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    host::MexFunction entry = model_entry();
    ASSERT_NE(entry, nullptr);
    host::reset_host_state();
    path_ = (std::filesystem::temp_directory_path() /
             ("varnholt-matcheck-" + std::to_string(::getpid()) + ".mat"))
                .string();
    sim::RunSettings settings;
    settings.stop_time = 0.005;
    sim::Simulation simulation(entry, settings);
    simulation.set_up();
    while (true) {
      simulation.sample();
      if (simulation.at_last_sample()) break;
      simulation.advance();
    }
    sim::save_state(path_, &simulation, sim::query_model_identity(entry));
    simulation.terminate();
    std::ifstream in(path_, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes_.size(), 200u);
  }
  void TearDown() override { std::filesystem::remove(path_); }

  bool check(const std::vector<uint8_t>& bytes, std::string* why) {
    return sim::check_mat_file(bytes.data(), bytes.size(), why);
  }
  static void put_u32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
    std::memcpy(b.data() + at, &v, sizeof v);
  }

  std::string path_;
  std::vector<uint8_t> bytes_;
};

TEST_F(MatFileCheck, ASavedStatePassesAndLoads) {
  std::string why;
  EXPECT_TRUE(check(bytes_, &why)) << why;
  EXPECT_TRUE(sim::check_mat_file(path_, &why)) << why;
}

// The first variable's element starts after the 128-byte header: its tag at
// 128, its array flags at 136, its dimensions' tag at 152.
TEST_F(MatFileCheck, DamageIsRefusedBeforeLibmatioReadsIt) {
  struct Case {
    const char* name;
    void (*damage)(std::vector<uint8_t>& b);
    const char* why;
  };
  const Case cases[] = {
      {"shorter than the header", [](std::vector<uint8_t>& b) { b.resize(100); }, "header"},
      {"no byte-order mark", [](std::vector<uint8_t>& b) { b[126] = 'X'; }, "byte-order"},
      {"level 7.3",
       [](std::vector<uint8_t>& b) {
         b[124] = 0x00;
         b[125] = 0x02;
       },
       "level 5"},
      // libmatio took this length at its word and asked for 3 GiB.
      {"an element longer than the file",
       [](std::vector<uint8_t>& b) { put_u32(b, 132, 0xC0000000u); }, "longer than"},
      {"a compressed variable", [](std::vector<uint8_t>& b) { put_u32(b, 128, 15); }, "compressed"},
      {"a negative dimension", [](std::vector<uint8_t>& b) { put_u32(b, 160, 0x80000000u); },
       "negative dimension"},
      {"a dimension beyond its data", [](std::vector<uint8_t>& b) { put_u32(b, 160, 1000); },
       "does not match"},
      {"array flags of another type", [](std::vector<uint8_t>& b) { put_u32(b, 136, 5); },
       "array flags"},
      {"a sparse array", [](std::vector<uint8_t>& b) { b[144] = 5; }, "not read"},
      {"cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() * 2 / 3); }, "longer than"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = bytes_;
    c.damage(b);
    std::string why;
    EXPECT_FALSE(check(b, &why)) << c.name;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
  }
}

// Every prefix shorter than the file is refused: by the structure check, or,
// where it ends between two whole variables (a well-formed MAT file of fewer
// variables), by the state file's own checks when it is loaded.
TEST_F(MatFileCheck, EveryTruncatedPrefixIsRefused) {
  const sim::ModelIdentity identity = sim::query_model_identity(model_entry());
  const std::string prefix_path = path_ + ".prefix";
  std::string why;
  for (std::size_t n = 0; n < bytes_.size(); ++n) {
    const std::vector<uint8_t> b(bytes_.begin(), bytes_.begin() + static_cast<long>(n));
    if (!check(b, &why)) continue;
    std::ofstream(prefix_path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(n));
    EXPECT_THROW(sim::load_state(prefix_path, identity), sim::Error)
        << "the first " << n << " of " << bytes_.size() << " bytes were loaded";
  }
  std::filesystem::remove(prefix_path);
}

// Every byte of the first variable flipped: either well formed or refused,
// never read out of bounds (the sanitizer build watches).
TEST_F(MatFileCheck, FlippedBytesNeverReadOutOfTheFile) {
  std::string why;
  for (std::size_t at = 128; at < 400 && at < bytes_.size(); ++at) {
    std::vector<uint8_t> b = bytes_;
    b[at] ^= 0xff;
    check(b, &why);
  }
}

}  // namespace
}  // namespace robustness
