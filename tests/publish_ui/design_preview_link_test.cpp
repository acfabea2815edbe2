// The Design page with the real design preview frame over a recording player control: an element
// code the movie sends chooses the page's tabs, Select picks through the movie's
// "getcurrentobject" and a press in the movie ends it, and a burst of changes reaches the movie as
// one design after the last.
#include "publish/ui/design_preview_link.h"

#include <gtest/gtest.h>

#include <QSlider>

#include "publish_ui/preview_fakes.h"
#include "publish_ui/publish_ui_fixture.h"
#include "workspace/design_frame.h"
#include "widgets/flash/external_interface.h"
#include "widgets/new_tab_set.h"
#include "widgets/tool_btn.h"

namespace {

using zv::TDesignFrame;

// The main window's side: element codes and the end of picking go to the Design page.
class PageHost : public zv_test::RecordingPreviewHost {
 public:
  void BuildDesignTabs(const std::string& element) override {
    RecordingPreviewHost::BuildDesignTabs(element);
    page->BuildDesignTabs(element);
  }
  void EndPicking() override {
    RecordingPreviewHost::EndPicking();
    page->EndPicking();
  }
  TDesignFrame* page = nullptr;
};

class DesignPreviewLinkTest : public zv_test::PublishUiTest {
 protected:
  void SetUp() override {
    PublishUiTest::SetUp();
    auto* prev = new zv::TMngPrev(nullptr, host_, factory_.Make());
    prev->SetRetryInterval(0);
    link_ = std::make_unique<zv::DesignPageLink>(host_);
    page_ = std::make_unique<TDesignFrame>(nullptr, *link_, std::make_unique<zv::TMngPrevLink>(prev));
    host_.page = page_.get();
    page_->ResetWorkspace();
    page_->SetQuiz(quiz_.get());
    player_ = factory_.last;
    player_->answer = [](const QString&) { return true; };
  }
  void TearDown() override {
    page_.reset();
    PublishUiTest::TearDown();
  }

  PageHost host_;
  zv_test::FakeFactory factory_;
  zv_test::FakeFlashControl* player_ = nullptr;
  std::unique_ptr<zv::DesignPageLink> link_;
  std::unique_ptr<TDesignFrame> page_;
};

TEST_F(DesignPreviewLinkTest, AnElementClickedInTheMovieChoosesItsTabs) {
  ASSERT_NE(player_, nullptr);
  player_->Command(QStringLiteral("odd"), QString());
  EXPECT_EQ(host_.elements, std::vector<std::string>{"odd"});
  const QStringList tabs = page_->TabSetQuestionsDesign->Tabs();
  EXPECT_TRUE(tabs.contains(QStringLiteral("Order")));
  EXPECT_FALSE(tabs.contains(QStringLiteral("Match")));
  page_->SelectTab(static_cast<int>(tabs.indexOf(QStringLiteral("Order"))));
  player_->Command(QStringLiteral("mdd"), QString());
  // The Order page is gone: the last tab shows.
  EXPECT_EQ(page_->TabSetQuestionsDesign->TabIndex(), page_->TabSetQuestionsDesign->Tabs().size() - 1);
}

TEST_F(DesignPreviewLinkTest, PickingAsksTheMovieAndAPressEndsIt) {
  player_->variables_answer = [](const QString& name) { return name == u"currentobject" ? "titlefont" : ""; };
  page_->btSelect->click();
  EXPECT_FALSE(player_->ProcessMouseMessages());
  emit player_->OnMouseMove(Qt::NoModifier, 40, 15);
  ASSERT_TRUE(zv_test::PumpUntil(
      [&] { return static_cast<zv::TMngPrevLink&>(page_->Preview()).Frame()->CurrentObject() == u"titlefont"; }, 10000,
      "the element under the mouse to be named"));
  EXPECT_EQ(player_->calls.last(), zv::InvokeRequest(QStringLiteral("getcurrentobject"), {40, 15}));
  emit player_->OnMouseDown(Qt::LeftButton, Qt::NoModifier, 40, 15);
  EXPECT_FALSE(page_->btSelect->Down());
  EXPECT_TRUE(player_->ProcessMouseMessages());
}

TEST_F(DesignPreviewLinkTest, ABurstOfChangesReachesTheMovieOnce) {
  player_->log.clear();
  for (int v = 1; v <= 6; ++v) page_->tkbBackgroundBorderSize->setValue(v);
  auto designs = [&] {
    qsizetype n = 0;
    for (const QString& entry : player_->log) n += entry.startsWith(QStringLiteral("nodedesign=")) ? 1 : 0;
    return n;
  };
  EXPECT_EQ(designs(), 0);
  ASSERT_TRUE(zv_test::PumpUntil([&] { return designs() > 0; }, 10000, "the burst's design"));
  EXPECT_EQ(player_->log.last(), QStringLiteral("nodedesign=") + QString::fromStdString(quiz_->GetDesignXml()));
  EXPECT_TRUE(player_->calls.last().contains(QStringLiteral("customize")));
  // One more change afterwards: its design can only come after anything else the burst would still have sent,
  // so when it arrives the burst has had its say.
  page_->tkbBackgroundBorderSize->setValue(7);
  ASSERT_TRUE(zv_test::PumpUntil([&] { return designs() > 1; }, 10000, "the later change's design"));
  EXPECT_EQ(designs(), 2);
  EXPECT_EQ(player_->log.last(), QStringLiteral("nodedesign=") + QString::fromStdString(quiz_->GetDesignXml()));
}

}  // namespace
