// The built model library exports mexFunction and nothing else, as do the
// Octave build's MEX files; the host library shows its interface, not its
// internals.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/library_exports.h"

namespace {

TEST(Exports, MexFunctionIsTheOnlyDefinedExport) {
  std::string why;
  const auto exports = e2e::defined_exports(VARNHOLT_MODEL_LIBRARY_PATH, &why);
  if (!exports && why == "nm is not installed") GTEST_SKIP() << why;
  ASSERT_TRUE(exports) << why;
  EXPECT_EQ(*exports, std::vector<std::string>{"mexFunction"});
}

// The check itself can see more than one export: the host library has many.
TEST(Exports, TheHostLibraryListsItsOwnExports) {
  std::string why;
  const auto exports = e2e::defined_exports(VARNHOLT_HOST_LIBRARY_PATH, &why);
  if (!exports && why == "nm is not installed") GTEST_SKIP() << why;
  ASSERT_TRUE(exports) << why;
  EXPECT_NE(std::find(exports->begin(), exports->end(), "mxCreateDoubleScalar"), exports->end());
  EXPECT_GT(exports->size(), 100u);
}

// Built hidden, the host shows the declarations its headers mark: the
// runtime's and the MEX API's functions, none of either half's internals.
TEST(Exports, TheHostLibraryHidesItsInternals) {
#if defined(_WIN32)
  GTEST_SKIP() << "a DLL exports every function of its own";
#endif
  std::string why;
  const auto exports = e2e::defined_exports(VARNHOLT_HOST_LIBRARY_PATH, &why);
  if (!exports && why == "nm is not installed") GTEST_SKIP() << why;
  ASSERT_TRUE(exports) << why;
  for (const char* shown :
       {"mexCallMATLAB", "sfrt_raise_error", "ssGetPath", "muDoubleScalarSin"}) {
    EXPECT_NE(std::find(exports->begin(), exports->end(), shown), exports->end()) << shown;
  }
  // host::half, host::internal, host::debugger_internal, host::functions
  const char* const kInternals[] = {"_ZN4host4half", "_ZN4host8internal",
                                    "_ZN4host17debugger_internal", "_ZN4host9functions"};
  for (const std::string& name : *exports) {
    for (const char* internal : kInternals) EXPECT_NE(name.rfind(internal, 0), 0u) << name;
  }
}

TEST(Exports, OctaveMexFilesExportMexFunctionAlone) {
#if !defined(VARNHOLT_OCTAVE_DIR)
  GTEST_SKIP() << "this build has no Octave build";
#else
  for (const char* name :
       {"Varnholt_sfun", "sfprivate", "sf", "message", "__varnholt_simulate__"}) {
    std::string why;
    const auto exports =
        e2e::defined_exports(std::string(VARNHOLT_OCTAVE_DIR) + "/" + name + ".mex", &why);
    if (!exports && why == "nm is not installed") GTEST_SKIP() << why;
    ASSERT_TRUE(exports) << why;
    EXPECT_EQ(*exports, std::vector<std::string>{"mexFunction"}) << name;
  }
#endif
}

}  // namespace
