// The one main() of a window test program of the libraries below the main window. ctest starts the program
// once per test, so each test has a process of its own, with one application object from its first step to
// its end.
#include <gtest/gtest.h>

#include "workspace/qt_test_app.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new zv_test::QtTestApp);
  return RUN_ALL_TESTS();
}
