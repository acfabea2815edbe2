/*
 * Prepares the player runtime and data-tree roots before building the one QApplication all player
 * tests share, then destroys it.
 */
#include "flash/flash_test_app.h"

#include "platform/data_tree.h"
#include "tests/build_paths.h"
#include "widgets/flash/flash_runtime.h"

namespace zv_test {

void FlashTestApp::SetUp() {
  zv::PrepareFlashRuntime();
  zv::SetDataTreeRoots(ZV_APP_DEPOT, std::string(ZV_APP_DEPOT) + "no-overlay/");
  app_ = std::make_unique<QApplication>(argc_, argv_);
}

void FlashTestApp::TearDown() { app_.reset(); }

}  // namespace zv_test
