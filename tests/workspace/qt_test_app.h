#pragma once
// The application object of a window test program: it lives from the first test to the end of the
// run, and goes before the program's static objects do. The program's main() (tests/qt_test_main.cpp)
// registers it once with ::testing::AddGlobalTestEnvironment(new zv_test::QtTestApp). Every row place the
// outline hands out in the program is checked against the walk over the rows.

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "document/outline/outline_editor.h"
#include "document/model/quiz.h"

namespace zv_test {

class QtTestApp : public ::testing::Environment {
 public:
  void SetUp() override {
    zv::TOutlineEditor::VerifyRowPlaces = true;
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[16] = "zentrova_test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

}  // namespace zv_test
