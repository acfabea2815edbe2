#pragma once
// A quiz in a fresh working folder, a data tree holding the default server scripts, and a registry
// of its own, for the publishing windows.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "document/model/quiz.h"
#include "platform/registry.h"
#include "qt_wait.h"

namespace zv_test {

class PublishUiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  static std::string Read(const std::filesystem::path& file);
  static void Write(const std::filesystem::path& file, const std::string& bytes);

  // Runs `act` on the modal window of type Form that `exec` is about to show.
  template <typename Form, typename Act>
  static void WhenShown(Act act) {
    QTimer::singleShot(0, [act] {
      if (auto* form = qobject_cast<Form*>(QApplication::activeModalWidget())) act(*form);
    });
  }

  // Lets the event loop run until `done` holds or `ms` milliseconds have passed.
  std::filesystem::path scratch_;
  std::unique_ptr<zv::TQuiz> quiz_;
  std::unique_ptr<zv::Registry> registry_;
};

}  // namespace zv_test
