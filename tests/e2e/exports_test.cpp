// The built model library exports mexFunction and nothing else.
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

}  // namespace
