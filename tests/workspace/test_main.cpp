// The one main() of the window tests' program. ctest starts the program once per test, so each test has a
// process of its own, with one application object from its first step to its end: the program's own, made
// after the movie runtime is prepared, as the program itself does. An error that escapes a slot fails the
// test that let it through, in place of the message box the author would see.
#include <gtest/gtest.h>

#include <QString>
#include <memory>

#include "document/outline/outline_editor.h"
#include "document/model/quiz.h"
#include "widgets/flash/flash_runtime.h"
#include "workspace/guarded_application.h"

namespace {

class WindowTestApp : public ::testing::Environment {
 public:
  void SetUp() override {
    zv::TOutlineEditor::VerifyRowPlaces = true;
    zv::PrepareFlashRuntime();
    app_ = std::make_unique<zv::TGuardedApplication>(argc_, argv_);
    app_->ShowError = [](const QString& text) {
      ADD_FAILURE() << "An error escaped a slot: " << text.toStdString();
    };
  }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[16] = "zentrova_test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<zv::TGuardedApplication> app_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new WindowTestApp);
  return RUN_ALL_TESTS();
}
