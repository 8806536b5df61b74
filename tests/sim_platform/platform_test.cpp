// The platform functions the simulator's files rest on, as every platform's
// body must give them: a temporary renamed over a file replaces it whole;
// temporaries carry their writer's process id, and only a gone writer's are
// removed; a directory is locked by one holder at a time and the lock leaves
// nothing behind; a mapped file gives its bytes; a child process reads what
// it is sent, in its directory, while its messages are kept.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/child_process.h"
#include "platform/directory_lock.h"
#include "platform/file_system.h"

namespace {

namespace fs = std::filesystem;

// A process id no system gives out (above Linux's and Windows's limits),
// within the digits a temporary's name may carry.
constexpr long kGoneWriter = 99999999;

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("varnholt-platform-" + std::to_string(platform::process_id()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::set<std::string> names() const {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir_))
      found.insert(entry.path().filename().string());
    return found;
  }

  fs::path dir_;
};

TEST_F(PlatformTest, ATemporaryRenamedOverAFileReplacesItWholeAndByteForByte) {
  write("trace.csv", "the earlier run\n");
  std::string temporary;
  std::FILE* stream = platform::create_temporary(path("trace.csv"), &temporary);
  ASSERT_NE(stream, nullptr) << platform::error_text(errno);
  const std::string prefix =
      platform::temporary_prefix("trace.csv") + std::to_string(platform::process_id()) + "-";
  EXPECT_EQ(fs::path(temporary).filename().string().rfind(prefix, 0), 0u) << temporary;
  // Line ends and a ^Z stay as written: no text-mode translation.
  const std::string bytes =
      "t,q1\n0,0\r\n\x1a"
      "1,2\n";
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), stream), bytes.size());
  ASSERT_EQ(std::fflush(stream), 0);
  EXPECT_TRUE(platform::sync_stream(stream));
  ASSERT_EQ(std::fclose(stream), 0);
  EXPECT_TRUE(platform::sync_path(temporary));
  EXPECT_EQ(read("trace.csv"), "the earlier run\n");  // untouched until the rename

  ASSERT_TRUE(platform::replace_file(temporary, path("trace.csv"))) << platform::error_text(errno);
  EXPECT_EQ(read("trace.csv"), bytes);
  EXPECT_EQ(names(), std::set<std::string>{"trace.csv"});
}

TEST_F(PlatformTest, FailuresSayWhyThroughErrno) {
  write("a", "x");
  errno = 0;
  EXPECT_FALSE(platform::replace_file(path("a"), path("missing/b")));
  EXPECT_EQ(errno, ENOENT);
  std::string temporary;
  errno = 0;
  EXPECT_EQ(platform::create_temporary(path("missing/trace.csv"), &temporary), nullptr);
  EXPECT_EQ(errno, ENOENT);
  errno = 0;
  EXPECT_FALSE(platform::remove_file(path("missing")));
  EXPECT_EQ(errno, ENOENT);
  platform::MappedFile mapped;
  errno = 0;
  EXPECT_FALSE(mapped.open(path("missing")));
  EXPECT_EQ(errno, ENOENT);
  errno = 0;
  EXPECT_FALSE(platform::can_create_files_in(path("missing")));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_TRUE(platform::can_create_files_in(dir_.string()));
  EXPECT_EQ(names(), std::set<std::string>{"a"});  // the check leaves nothing behind
  EXPECT_EQ(read("a"), "x");
}

TEST_F(PlatformTest, OnlyTheTemporariesOfAGoneWriterAreRemoved) {
  const std::string csv = platform::temporary_prefix("trace.csv");
  const std::string mine = std::to_string(platform::process_id());
  const std::string gone = std::to_string(kGoneWriter);
  const std::set<std::string> kept = {
      csv + mine + "-a1b2c3",                                      // this process's own
      csv + gone + "-a1b2c",                                       // not six characters
      csv + "x" + gone + "-a1b2c3",                                // no process id
      platform::temporary_prefix("other.txt") + gone + "-a1b2c3",  // not asked for
      "trace.csv"};
  for (const std::string& name : kept) write(name, "kept");
  write(csv + gone + "-a1b2c3", "stale");
  write(platform::temporary_prefix("plot.png") + gone + "-zzzzzz", "stale");

  EXPECT_EQ(platform::remove_stale_temporaries(dir_.string(), {"trace.csv", "plot.png"}), 2);
  EXPECT_EQ(names(), kept);
  EXPECT_EQ(platform::remove_stale_temporaries(dir_.string(), {"trace.csv", "plot.png"}), 0);
}

bool always_stop() { return true; }

TEST_F(PlatformTest, ADirectoryHasOneLockHolderAtATimeAndKeepsNothingOfTheLock) {
  using Lock = platform::DirectoryLock;
  {
    Lock first;
    ASSERT_EQ(first.acquire(dir_.string(), false, nullptr), Lock::kLocked);
    Lock second;
    EXPECT_EQ(second.acquire(dir_.string(), false, nullptr), Lock::kBusy);
    EXPECT_EQ(second.acquire(dir_.string(), true, always_stop), Lock::kInterrupted);
    // The directory takes new files while it is locked.
    write("trace.csv", "x");
  }
  EXPECT_EQ(names(), std::set<std::string>{"trace.csv"});
  Lock again;
  EXPECT_EQ(again.acquire(dir_.string(), false, nullptr), Lock::kLocked);

  Lock elsewhere;
  errno = 0;
  EXPECT_EQ(elsewhere.acquire(path("missing"), false, nullptr), Lock::kFailed);
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(PlatformTest, AMappedFileGivesItsBytes) {
  const std::string bytes("MATLAB 5.0\0\x01\xff", 13);
  write("state.mat", bytes);
  write("empty", "");
  platform::MappedFile mapped, empty;
  ASSERT_TRUE(mapped.open(path("state.mat")));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapped.data()), mapped.size()), bytes);
  ASSERT_TRUE(empty.open(path("empty")));
  EXPECT_EQ(empty.size(), 0u);
}

// Input larger than any pipe holds, so that the child reads while it is sent.
const std::string kMegabyte(1 << 20, 'x');

TEST_F(PlatformTest, AChildReadsItsInputInItsDirectoryAndItsMessagesAreKept) {
  platform::ChildProcess child;
  ASSERT_TRUE(child.start(VARNHOLT_CHILD_PROBE, dir_.string())) << child.outcome().error;
  EXPECT_TRUE(child.send(kMegabyte));
  EXPECT_TRUE(child.send("end"));
  const platform::ChildOutcome& outcome = child.finish();
  EXPECT_TRUE(outcome.started);
  EXPECT_TRUE(outcome.succeeded);
  const std::string report =
      "read " + std::to_string(kMegabyte.size() + 3) + " bytes in " + dir_.filename().string();
  EXPECT_EQ(outcome.messages.substr(0, report.size()), report);
  // The first 16 KiB of 64 KiB are kept (and at most one read's worth more).
  EXPECT_GE(outcome.messages.size(), 16384u);
  EXPECT_LE(outcome.messages.size(), 16384u + 4096u);
}

TEST_F(PlatformTest, AChildThatFailsOrStopsReadingDoesNotSucceed) {
  platform::ChildProcess failing;
  ASSERT_TRUE(failing.start(VARNHOLT_CHILD_PROBE, dir_.string()));
  EXPECT_TRUE(failing.send("fail"));
  EXPECT_FALSE(failing.finish().succeeded);

  platform::ChildProcess stopping;
  ASSERT_TRUE(stopping.start(VARNHOLT_CHILD_PROBE, dir_.string()));
  bool sent = stopping.send("stop");
  for (int i = 0; i < 16 && sent; ++i) sent = stopping.send(kMegabyte);
  EXPECT_FALSE(sent);  // found out, and nothing ended this process
  EXPECT_FALSE(stopping.finish().succeeded);

  // Destroyed while it runs, a child is ended and waited for.
  platform::ChildProcess abandoned;
  ASSERT_TRUE(abandoned.start(VARNHOLT_CHILD_PROBE, dir_.string()));
}

TEST_F(PlatformTest, AProgramNotInThePathIsNotFound) {
  platform::ChildProcess child;
  EXPECT_FALSE(child.start("varnholt-no-such-program", dir_.string()));
  EXPECT_FALSE(child.outcome().started);
  EXPECT_TRUE(child.outcome().not_found) << child.outcome().error;
}

}  // namespace
