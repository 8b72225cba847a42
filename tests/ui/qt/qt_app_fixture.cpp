// Every test of this program runs with Qt's offscreen platform (unless told otherwise) and one QApplication, made on
// the main thread before the first test.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ui/qt/qt_loop.h"

namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // PELKA_QT_TEST_PLATFORM=xcb runs the same tests against a real X server (Xvfb).
    const char* platform = getenv("PELKA_QT_TEST_PLATFORM");
    setenv("QT_QPA_PLATFORM", platform && *platform ? platform : "offscreen", 1);
    ui::qt::EnsureApplication();
  }
};

[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

// Under LeakSanitizer: fontconfig keeps a few allocations for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
