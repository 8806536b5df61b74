// varnholt export-fmu --fmi: 3 writes the FMU the build makes as
// Varnholt-fmi3.fmu, entry for entry; 2 (the default) the 2.0 one; any other
// value is refused, writing nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/fmu3/importer3.h"
#include "tests/support/programs.h"

namespace {

// Runs the exporter program with the given arguments and holds its exit code, its printed text and
// the files it writes against the build's own FMU. Everything is written to a scratch folder, so
// the archives can be unpacked and compared there.
testsupport::ProgramRun export_fmu(std::vector<std::string> args) {
  args.insert(args.begin(), {VARNHOLT_PROGRAM_PATH, "export-fmu"});
  return testsupport::run_argv(args);
}

TEST(ExportFmu3, WritesTheBuildsFmuForEitherVersionAndRefusesAnyOther) {
  testsupport::ScratchDir dir;
  const testsupport::ProgramRun three = export_fmu({"--fmi", "3", "--out", dir / "Arm3.fmu"});
  ASSERT_EQ(three.exit_code, 0) << three.err;
  const std::string token = fmutest3::loaded_fmu().description.root.at("instantiationToken");
  EXPECT_NE(three.out.find("FMI 3.0, instantiation token " + token), std::string::npos)
      << three.out;
  fmutest::UnpackedFmu written(dir / "Arm3.fmu");
  const fmutest::UnpackedFmu& built = *fmutest3::loaded_fmu().unpacked;
  // Asserted before the loop, which walks the built FMU's entries alone: an extra entry in the
  // export would otherwise go unnoticed.
  ASSERT_EQ(written.entries, built.entries);
  for (const std::string& entry : built.entries)
    EXPECT_EQ(testsupport::read_file(written.dir() + "/" + entry),
              testsupport::read_file(built.dir() + "/" + entry))
        << entry;

  const testsupport::ProgramRun two = export_fmu({"--fmi", "2", "--out", dir / "Arm2.fmu"});
  ASSERT_EQ(two.exit_code, 0) << two.err;
  // Both versions carry one identifier: the token read from the 3.0 description is the GUID
  // expected here.
  EXPECT_NE(two.out.find("GUID " + token), std::string::npos) << two.out;
  EXPECT_NE(two.out.find("binaries/linux64/Varnholt.so"), std::string::npos) << two.out;

  // A value of 4, a missing value and 3.0 must all be refused, the last although it equals 3 as a
  // number.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--fmi", "4", "--out", dir / "Arm4.fmu"}, {"--fmi"}, {"--fmi", "3.0"}}) {
    const testsupport::ProgramRun run = export_fmu(args);
    // The argument counts 4, 1 and 2 differ, so the printed number tells which case failed.
    EXPECT_EQ(run.exit_code, 2) << args.size();
    EXPECT_NE(run.err.find("--fmi needs 2 or 3"), std::string::npos) << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "Arm4.fmu"));
}

}  // namespace
