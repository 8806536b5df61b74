// varnholt export-fmu as a user runs it: the archive it writes is the FMU
// the build makes; a run that cannot write leaves nothing behind and the
// earlier archive as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/fmu/importer.h"
#include "tests/support/programs.h"

namespace {

testsupport::ProgramRun export_fmu(const std::vector<std::string>& args) {
  std::vector<std::string> argv{VARNHOLT_PROGRAM_PATH, "export-fmu"};
  argv.insert(argv.end(), args.begin(), args.end());
  return testsupport::run_argv(argv);
}

// The archive written at `path` holds the built FMU's entries with their bytes.
void expect_the_built_fmu(const std::string& path, const std::string& at) {
  fmutest::UnpackedFmu written(path), built(VARNHOLT_FMU_PATH);
  ASSERT_EQ(written.error(), "") << at;
  EXPECT_EQ(written.entries, built.entries) << at;
  for (const std::string& entry : built.entries)
    EXPECT_EQ(testsupport::read_file(written.dir() + "/" + entry),
              testsupport::read_file(built.dir() + "/" + entry))
        << at << entry;
}

TEST(ExportFmu, WritesTheFmuTheBuildMakes) {
  testsupport::ScratchDir dir;
  const testsupport::ProgramRun run = export_fmu({"--out", dir / "Arm.fmu"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string guid = fmutest::loaded_fmu().description.root.at("guid");
  EXPECT_NE(run.out.find("GUID " + guid), std::string::npos) << run.out;
  expect_the_built_fmu(dir / "Arm.fmu", "");
  // Only the archive: no temporary beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(ExportFmu, PacksThePlatformsItIsToldAndSaysWhich) {
  testsupport::ScratchDir dir;
  const testsupport::ProgramRun run =
      export_fmu({"--platforms", "x86_64-linux", "--out", dir / "Linux.fmu"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("\nplatforms: x86_64-linux\n"), std::string::npos) << run.out;
  fmutest::UnpackedFmu unpacked(dir / "Linux.fmu");
  ASSERT_EQ(unpacked.error(), "");
  std::vector<std::string> linux_only{"modelDescription.xml"};
  for (const std::string& entry : fmutest::our_binaries_entries(2, "linux64"))
    linux_only.push_back(entry);
  EXPECT_EQ(unpacked.entries, linux_only);
}

TEST(ExportFmu, RefusesBadArgumentsAndLeavesNothingWhenItCannotWrite) {
  testsupport::ScratchDir dir;
  const std::string a_dir = dir / "a-dir";
  std::filesystem::create_directory(a_dir);
  const struct {
    std::vector<std::string> args;
    int exit_code;
    std::string said;
  } cases[] = {
      {{"--out"}, 2, "--out needs a file name"},
      {{"--frobnicate"}, 2, "unknown argument '--frobnicate'"},
      {{"--out", dir / "missing/Arm.fmu"},
       1,
       "cannot write " + (dir / "missing/Arm.fmu") + ": the directory " + (dir / "missing") +
           " does not exist"},
      {{"--out", a_dir}, 2, "--out: " + a_dir + " is not a regular file (a directory)"},
      {{"--out", dir / "P.fmu", "--platforms"}, 2, "--platforms needs a list of platforms"},
      {{"--out", dir / "P.fmu", "--platforms", "mac"},
       2,
       "no platform 'mac' (the platforms are x86_64-linux, x86_64-windows, aarch64-linux)"},
      {{"--out", dir / "P.fmu", "--platforms", "x86_64-linux,"}, 2, "no platform ''"},
      {{"--out", dir / "P.fmu", "--platforms", "x86_64-linux,x86_64-linux"},
       2,
       "the platform x86_64-linux is named twice"},
      {{"--out", dir / "P.fmu", "--fmi", "2", "--platforms", "aarch64-linux"},
       2,
       "FMI 2.0 has no binaries folder for aarch64-linux"},
  };
  for (const auto& c : cases) {
    const testsupport::ProgramRun run = export_fmu(c.args);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.args[0];
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << c.args[0];
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  EXPECT_TRUE(std::filesystem::is_empty(a_dir));
  EXPECT_EQ(export_fmu({"--help"}).exit_code, 0);
}

// Under a file-size limit of N bytes every write past N fails (EFBIG, as on a
// full disk). Below the archive's size the export must fail, naming the file,
// with the earlier file as it was; at the size it writes the whole FMU. The
// limits: none at all (the first write fails), half of it, all but its last
// byte (the last write fails), and the size.
TEST(ExportFmu, ReplacesNothingUnlessTheArchiveIsWhole) {
  const long size = static_cast<long>(std::filesystem::file_size(VARNHOLT_FMU_PATH));
  testsupport::ScratchDir dir;
  const std::string fmu = dir / "Arm.fmu";
  const std::string earlier = "an earlier FMU";
  std::ofstream(fmu) << earlier;
  long tried = 0;
  for (long n : {0L, size / 2, size - 1, size}) {
    ++tried;
    const testsupport::ProgramRun run =
        testsupport::run_argv_limited({VARNHOLT_PROGRAM_PATH, "export-fmu", "--out", fmu}, n);
    const std::string at = "limit " + std::to_string(n) + " of " + std::to_string(size) + ": ";
    EXPECT_TRUE(testsupport::hidden_entries(dir.path()).empty())
        << at << "a temporary was left behind";
    if (n < size) {
      EXPECT_EQ(run.exit_code, 1) << at << run.err;
      EXPECT_NE(run.err.find("varnholt export-fmu: cannot write " + fmu + ": File too large"),
                std::string::npos)
          << at << run.err;
      EXPECT_EQ(testsupport::read_file(fmu), earlier) << at << "the earlier file was replaced";
    } else {
      ASSERT_EQ(run.exit_code, 0) << at << run.err;
      expect_the_built_fmu(fmu, at);
    }
  }
  std::printf("export-fmu: %ld file-size limits tried\n", tried);
}

// libzip is loaded at run time: where it cannot be, the export says which
// library and why, and the earlier archive stays as it was.
TEST(ExportFmu, AZipLibraryThatCannotBeLoadedReplacesNothing) {
  testsupport::ScratchDir dir;
  const std::string fmu = dir / "Arm.fmu", libs = dir / "libs";
  const std::string earlier = "an earlier FMU";
  std::ofstream(fmu) << earlier;
  std::filesystem::create_directory(libs);
  std::ofstream(libs + "/" VARNHOLT_ZIP_SONAME).close();  // empty: no library at all
  const testsupport::ProgramRun run = testsupport::run_argv(
      {"env", "LD_LIBRARY_PATH=" + libs, VARNHOLT_PROGRAM_PATH, "export-fmu", "--out", fmu});
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_NE(run.err.find("varnholt export-fmu: cannot write " + fmu +
                         ": the zip library " VARNHOLT_ZIP_SONAME " cannot be loaded: "),
            std::string::npos)
      << run.err;
  EXPECT_EQ(testsupport::read_file(fmu), earlier);
  EXPECT_TRUE(testsupport::hidden_entries(dir.path()).empty());
}

// A temporary whose writer is gone (no process has an id that large) is a
// killed export's: the next export removes it. One whose writer lives is
// kept.
TEST(ExportFmu, RemovesOnlyTheTemporariesOfExportsThatAreGone) {
  testsupport::ScratchDir dir;
  const std::string gone = ".Arm.fmu.tmp-999999999-abcdef";
  const std::string alive = ".Arm.fmu.tmp-" + std::to_string(getpid()) + "-abcdef";
  std::ofstream(dir / gone) << "a killed export's";
  std::ofstream(dir / alive) << "a live writer's";
  const testsupport::ProgramRun run = export_fmu({"--out", dir / "Arm.fmu"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(testsupport::hidden_entries(dir.path()), std::vector<std::string>{alive});
}

}  // namespace
