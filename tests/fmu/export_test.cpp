// varnholt export-fmu as a user runs it: the archive it writes is the FMU
// the build makes; a run that cannot write leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/fmu/importer.h"

namespace {

testsupport::ProgramRun export_fmu(const std::vector<std::string>& args) {
  std::vector<std::string> argv{VARNHOLT_PROGRAM_PATH, "export-fmu"};
  argv.insert(argv.end(), args.begin(), args.end());
  return testsupport::run_argv(argv);
}

TEST(ExportFmu, WritesTheFmuTheBuildMakes) {
  testsupport::ScratchDir dir;
  const testsupport::ProgramRun run = export_fmu({"--out", dir / "Arm.fmu"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string guid = fmutest::loaded_fmu().description.root.at("guid");
  EXPECT_NE(run.out.find("GUID " + guid), std::string::npos) << run.out;
  fmutest::UnpackedFmu written(dir / "Arm.fmu"), built(VARNHOLT_FMU_PATH);
  ASSERT_EQ(written.error(), "");
  EXPECT_EQ(written.entries, built.entries);
  for (const std::string& entry : built.entries)
    EXPECT_EQ(testsupport::read_file(written.dir() + "/" + entry), testsupport::read_file(built.dir() + "/" + entry))
        << entry;
  // Only the archive: no temporary beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(ExportFmu, RefusesBadArgumentsAndLeavesNothingWhenItCannotWrite) {
  testsupport::ScratchDir dir;
  const struct {
    std::vector<std::string> args;
    int exit_code;
    const char* said;
  } cases[] = {
      {{"--out"}, 2, "--out needs a file name"},
      {{"--frobnicate"}, 2, "unknown argument '--frobnicate'"},
      {{"--out", dir / "missing/Arm.fmu"}, 1, "cannot"},
  };
  for (const auto& c : cases) {
    const testsupport::ProgramRun run = export_fmu(c.args);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.args[0];
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << c.args[0];
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 0);
  EXPECT_EQ(export_fmu({"--help"}).exit_code, 0);
}

}  // namespace
