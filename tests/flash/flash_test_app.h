#pragma once
// The application of a player test program: prepares the player runtime before the application
// exists and points the data tree at the build's Depot, where the emulator was copied.
// Register once with ::testing::AddGlobalTestEnvironment(new zv_test::FlashTestApp).

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <source_location>
#include <string>

namespace zv_test {

class FlashTestApp : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;

 private:
  int argc_ = 1;
  char name_[16] = "zentrova_test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

// Runs the event loop until `done` holds or `ms` milliseconds (under the machine's time scale) pass; returns
// `done()`. A wait that runs out names `what` it waited for on the error output. The default is long enough for
// the emulator to start on a loaded machine.
bool WaitUntil(const std::function<bool()>& done, int ms = 120000, const std::string& what = {},
               std::source_location where = std::source_location::current());

}  // namespace zv_test
