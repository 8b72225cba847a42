/*
 * Checks SharedLibrary against the system math library. An export is found by name and called, and
 * an unknown symbol gives null. A failed Open leaves a non-empty error and a library that gives
 * null for any symbol.
 */
#include <gtest/gtest.h>

#include "plat/shared_library.h"

namespace plat {
namespace {

TEST(SharedLibraryTest, LoadsExportsByNameAndReportsFailures) {
  SharedLibrary libm;
  ASSERT_TRUE(libm.Open("libm.so.6")) << libm.LastError();
  auto cosine = libm.Function<double (*)(double)>("cos");
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(libm.Symbol("no_such_export_here"), nullptr);

  SharedLibrary missing;
  EXPECT_FALSE(missing.Open("/nonexistent/libnothing.so"));
  EXPECT_FALSE(missing.LastError().empty());
  EXPECT_EQ(missing.Symbol("cos"), nullptr);
}

}  // namespace
}  // namespace plat
