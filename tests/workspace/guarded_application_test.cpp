// The program's application object (the one the window tests run under): an error a slot lets through
// reaches the author as a message, and the program goes on.
#include "workspace/guarded_application.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/error.h"
#include "qt_wait.h"

namespace {

TEST(GuardedApplication, ErrorsOutOfSlotsAreShownAndTheProgramGoesOn) {
  auto* guarded = dynamic_cast<zv::TGuardedApplication*>(QCoreApplication::instance());
  ASSERT_NE(guarded, nullptr);
  zv::TGuardedApplication& app = *guarded;
  QStringList shown;
  app.ShowError = [&](const QString& text) { shown << text; };

  QPushButton button(QStringLiteral("Add"));
  button.show();
  int runs = 0;
  QObject::connect(&button, &QPushButton::clicked, [&] {
    ++runs;
    throw zv::Error(zv::Msg::QuizFileDamaged);
  });
  QTest::mouseClick(&button, Qt::LeftButton);
  QTest::mouseClick(&button, Qt::LeftButton);
  // A timer's slot goes through the same delivery.
  bool after = false;
  QTimer::singleShot(0, [] { throw zv::Error(zv::Msg::QuizFileDamaged); });
  QTimer::singleShot(0, [&] { after = true; });  // due after the throwing one, so it proves that one has run
  ASSERT_TRUE(zv_test::PumpUntil([&] { return after; }, 10000, "the timer after the throwing one"));

  EXPECT_EQ(runs, 2);
  const QString damaged = QStringLiteral("Cannot open quiz. The file is damaged or corrupted.");
  EXPECT_EQ(shown, (QStringList{damaged, damaged, damaged}));
}

}  // namespace
