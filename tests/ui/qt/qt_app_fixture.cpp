// Every test of this program runs with Qt's offscreen platform and one QApplication, made on
// the main thread before the first test.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ui/qt/qt_loop.h"

namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui::qt::EnsureApplication();
  }
};

[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
