// The one rule of every output, for every writer of the program and the
// Python module: a symbolic link is followed and the file it ends at
// replaced; a directory, device or FIFO at the name is refused before
// anything runs ("is not a regular file"), unless the output is a stream
// (the CSV trace), which is then written straight into the device or FIFO.
// The device node and the FIFO are made in the test's own folder, never the
// system's, and are still what they were afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/sim/sim_support.h"

namespace {

namespace fs = std::filesystem;
using simtest::ProgramRun;

constexpr const char* kOld = "the earlier file\n";

// A target at `place` made of the kind the row names.
enum class Kind {
  kRegular,
  kMissing,
  kLinkToFile,
  kDanglingLink,
  kLinkToDirectory,
  kDevice,
  kFifo,
  kDirectory
};

struct Target {
  const char* name;
  Kind kind;
};
constexpr Target kTargets[] = {
    {"a regular file", Kind::kRegular},
    {"a missing file", Kind::kMissing},
    {"a symbolic link to a file", Kind::kLinkToFile},
    {"a dangling symbolic link", Kind::kDanglingLink},
    {"a symbolic link to a directory", Kind::kLinkToDirectory},
    {"a device node", Kind::kDevice},
    {"a FIFO", Kind::kFifo},
    {"a directory", Kind::kDirectory},
};

// Makes the target; false with a reason when this machine cannot (a device
// node needs root).
bool make_target(Kind kind, const std::string& place, const std::string& dir, std::string* why) {
  const std::string aside = dir + "/aside";
  switch (kind) {
    case Kind::kRegular:
      std::ofstream(place) << kOld;
      return true;
    case Kind::kMissing:
      return true;
    case Kind::kLinkToFile:
      std::ofstream(aside) << kOld;
      fs::create_symlink(aside, place);
      return true;
    case Kind::kDanglingLink:
      fs::create_symlink(aside, place);
      return true;
    case Kind::kLinkToDirectory:
      fs::create_directory(aside);
      fs::create_directory_symlink(aside, place);
      return true;
    case Kind::kDevice:
      // The null device's numbers: what is written into it goes nowhere.
      if (::mknod(place.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) return true;
      *why = std::string("mknod: ") + std::strerror(errno) + " (a device node needs root)";
      return false;
    case Kind::kFifo:
      return ::mkfifo(place.c_str(), 0666) == 0;
    case Kind::kDirectory:
      fs::create_directory(place);
      return true;
  }
  return false;
}

// The file a writer's output went to, and whether the target is still what
// it was made as (and the link still a link to where it was).
std::string written_bytes(Kind kind, const std::string& place, const std::string& dir) {
  const std::string file =
      kind == Kind::kLinkToFile || kind == Kind::kDanglingLink ? dir + "/aside" : place;
  return simtest::read_file(file);
}

std::string still_as_made(Kind kind, const std::string& place, const std::string& dir) {
  struct stat st {};
  if (::lstat(place.c_str(), &st) != 0) return kind == Kind::kMissing ? "" : "it is gone";
  const std::string aside = dir + "/aside";
  switch (kind) {
    case Kind::kRegular:
    case Kind::kMissing:
      return S_ISREG(st.st_mode) ? "" : "not a regular file";
    case Kind::kLinkToFile:
    case Kind::kDanglingLink:
      if (!S_ISLNK(st.st_mode) || fs::read_symlink(place) != aside) return "no longer the link";
      return fs::is_regular_file(aside) ? "" : "its target is no regular file";
    case Kind::kLinkToDirectory:
      if (!S_ISLNK(st.st_mode) || fs::read_symlink(place) != aside) return "no longer the link";
      return fs::is_directory(aside) && fs::is_empty(aside) ? "" : "its directory changed";
    case Kind::kDevice:
      return S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3) ? "" : "no longer the device";
    case Kind::kFifo:
      return S_ISFIFO(st.st_mode) ? "" : "no longer a FIFO";
    case Kind::kDirectory:
      return S_ISDIR(st.st_mode) && fs::is_empty(place) ? "" : "the directory changed";
  }
  return "?";
}

// A writer: where its target goes in the private folder, the command that
// writes it, and whether its output is a stream a device may take.
struct Writer {
  const char* name;
  const char* place;  // relative to the folder
  std::function<std::vector<std::string>(const std::string& dir, const std::string& target)>
      command;
  bool streams;
};

std::vector<std::string> program(std::vector<std::string> args) {
  args.insert(args.begin(), VARNHOLT_PROGRAM_PATH);
  return args;
}

// The Python module's writers, through a script that reports a refusal as
// exit 2 with its message.
std::vector<std::string> python(const std::string& method, const std::string& target) {
  const std::string script =
      "import sys, varnholt\n"
      "r = varnholt.simulate(stop_time=0.01)\n"
      "try:\n"
      "    r." +
      method +
      "(sys.argv[1])\n"
      "except Exception as e:\n"
      "    print(e, file=sys.stderr)\n"
      "    sys.exit(2)\n";
  return {"env", std::string("PYTHONPATH=") + VARNHOLT_PYTHON_DIR, VARNHOLT_PYTHON, "-c", script,
          target};
}

std::vector<Writer> writers() {
  std::vector<Writer> w = {
      {"query --mat", "x.mat",
       [](const std::string&, const std::string& t) {
         return program({"query", "--mat", t, "sf_get_check_sum"});
       },
       false},
      {"debug coverage --lcov", "x.info",
       [](const std::string& dir, const std::string& t) {
         std::ofstream(dir + "/commands") << "coverage --lcov " << t << "\n";
         return program({"debug", "--stop-time", "0.002", "--commands", dir + "/commands"});
       },
       false},
      {"simulate --save-state", "s.mat",
       [](const std::string& dir, const std::string& t) {
         return program({"simulate", "--stop-time", "0.01", "--no-plot", "--out", dir + "/out",
                         "--save-state", t});
       },
       false},
      {"simulate --out: trace.csv", "out/trace.csv",
       [](const std::string& dir, const std::string&) {
         return program({"simulate", "--stop-time", "0.01", "--no-plot", "--out", dir + "/out"});
       },
       true},
      {"simulate --out: trace.mat", "out/trace.mat",
       [](const std::string& dir, const std::string&) {
         return program({"simulate", "--stop-time", "0.01", "--no-plot", "--out", dir + "/out"});
       },
       false},
      {"simulate --out: plot.png", "out/plot.png",
       [](const std::string& dir, const std::string&) {
         return program({"simulate", "--stop-time", "0.01", "--out", dir + "/out"});
       },
       false},
  };
  if (VARNHOLT_HAVE_FMU) {
    w.insert(w.begin(), {"export-fmu --out", "x.fmu",
                         [](const std::string&, const std::string& t) {
                           return program({"export-fmu", "--out", t});
                         },
                         false});
  } else {
    std::printf("this build has no FMU: export-fmu is left out\n");
  }
  if (std::string(VARNHOLT_PYTHON).size() > 0 &&
      simtest::exists(std::string(VARNHOLT_PYTHON_DIR) + "/varnholt")) {
    w.push_back({"Python to_csv", "x.csv",
                 [](const std::string&, const std::string& t) { return python("to_csv", t); },
                 true});
    w.push_back({"Python to_mat", "x.mat",
                 [](const std::string&, const std::string& t) { return python("to_mat", t); },
                 false});
  } else {
    std::printf(
        "the Python module is not built or cannot be run in this build: its writers are left "
        "out\n");
  }
  return w;
}

// The debugger reports a refused command and goes on: its exit code is 0.
bool refused(const ProgramRun& run, const Writer& w) {
  const bool debugger = std::string(w.name).rfind("debug", 0) == 0;
  return run.exit_code == (debugger ? 0 : 2) &&
         (run.out + run.err).find(" is not a regular file") != std::string::npos;
}

TEST(OutputTargets, EveryWriterFollowsTheOneRuleForEveryKindOfTarget) {
  for (const Writer& w : writers()) {
    for (const Target& t : kTargets) {
      const std::string at = std::string(w.name) + ", " + t.name + ": ";
      simtest::ScratchDir scratch;
      const std::string dir = scratch.path();
      const std::string place = dir + "/" + w.place;
      fs::create_directories(fs::path(place).parent_path());
      std::string why;
      if (!make_target(t.kind, place, dir, &why)) {
        std::printf("%sskipped: %s\n", at.c_str(), why.c_str());
        continue;
      }
      // A reader for the FIFO, so that a stream has somewhere to go; what
      // the short runs write fits the pipe's buffer.
      int reader = t.kind == Kind::kFifo ? ::open(place.c_str(), O_RDONLY | O_NONBLOCK) : -1;
      const ProgramRun run = simtest::run_argv(w.command(dir, place));
      const bool special = t.kind == Kind::kDevice || t.kind == Kind::kFifo;
      const bool refuses =
          t.kind == Kind::kDirectory || t.kind == Kind::kLinkToDirectory || (special && !w.streams);
      if (refuses) {
        EXPECT_TRUE(refused(run, w)) << at << run.exit_code << "\n" << run.out << run.err;
      } else {
        EXPECT_EQ(run.exit_code, 0) << at << run.out << run.err;
        EXPECT_EQ((run.out + run.err).find("not a regular file"), std::string::npos)
            << at << run.err;
        if (!special) {
          const std::string bytes = written_bytes(t.kind, place, dir);
          EXPECT_FALSE(bytes.empty()) << at << "nothing written";
          EXPECT_NE(bytes, kOld) << at << "the file was not replaced";
        }
      }
      if (reader >= 0) {
        char buffer[65536];
        const ssize_t got = ::read(reader, buffer, sizeof buffer);
        // The stream arrived in the FIFO: the CSV header first.
        if (!refuses) {
          EXPECT_GT(got, 0) << at << "nothing came through the FIFO";
          if (got > 0) {
            EXPECT_EQ(std::string(buffer, 2), "t,") << at;
          }
        }
        ::close(reader);
      }
      EXPECT_EQ(still_as_made(t.kind, place, dir), "") << at;
      // No temporary is left beside the target, nor beside a link's file.
      EXPECT_TRUE(simtest::hidden_entries(fs::path(place).parent_path().string()).empty()) << at;
      EXPECT_TRUE(simtest::hidden_entries(dir).empty()) << at;
    }
  }
}

// A stream into a FIFO that nobody reads fails at once, naming the FIFO,
// rather than waiting for a reader; the FIFO stays.
TEST(OutputTargets, AStreamIntoAFifoThatNobodyReadsFailsAtOnce) {
  simtest::ScratchDir scratch;
  const std::string out = scratch / "out";
  fs::create_directories(out);
  ASSERT_EQ(::mkfifo((out + "/trace.csv").c_str(), 0666), 0);
  const ProgramRun run =
      simtest::run_program({"simulate", "--stop-time", "0.01", "--no-plot", "--out", out});
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_NE(run.err.find("cannot write " + out + "/trace.csv: nobody reads the FIFO"),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(fs::is_fifo(out + "/trace.csv"));
  EXPECT_TRUE(simtest::hidden_entries(out).empty());
}

}  // namespace
