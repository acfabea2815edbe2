#pragma once
// The application of a player test program: prepares the player runtime before the application
// exists and points the data tree at the build's Depot, where the emulator was copied.
// Register once with ::testing::AddGlobalTestEnvironment(new zv_test::FlashTestApp).

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <memory>

#include "qt_wait.h"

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

}  // namespace zv_test
