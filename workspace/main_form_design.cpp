// The main window's Design page: the design preview frame over a player control, the page with
// its setting pages, and the window's side of both: the preview rebuild on F5 and on switching to
// the page, the element tabs and the end of picking the movie reports, and the page's quiz.

#include <QVBoxLayout>

#include "publish/ui/design_preview_link.h"
#include "publish/ui/preview_design_frame.h"
#include "workspace/design_frame.h"
#include "workspace/main_form.h"
#include "workspace/main_preview_host.h"

namespace zv {

namespace {

// The page's messages go through the main window's message box like every other of the window.
class MainDesignLink final : public DesignPageLink {
 public:
  MainDesignLink(PreviewCommandHost& host, MainFormDialogs& dialogs) : DesignPageLink(host), dialogs_(dialogs) {}
  int ShowMsg(TMsgForm::Kind kind, const QString& text1, const QString& text2) override {
    return dialogs_.ShowMsg(kind, text1, text2);
  }

 private:
  MainFormDialogs& dialogs_;
};

TMngPrev* PreviewFrame(TDesignFrame& page) { return static_cast<TMngPrevLink&>(page.Preview()).Frame(); }

}  // namespace

void TMainForm::BuildDesignPage(QWidget* page) {
  auto* prev = new TMngPrev(nullptr, *preview_host_, players_ ? players_ : DefaultFlashControlFactory());
  prev->Initialize();
  design_link_ = std::make_unique<MainDesignLink>(*preview_host_, *dialogs_);
  design_ = std::make_unique<TDesignFrame>(page, *design_link_, std::make_unique<TMngPrevLink>(prev));
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(design_.get());
}

void TMainForm::DestroyDesignPlayer() { PreviewFrame(*design_)->DestroyPlayer(); }

void TMainForm::PrepareDesignPage() {
  if (!design_->PreviewHoldsAll()) design_->Refresh();
}

void TMainForm::DesignRefresh() {
  if (!quiz_ || StartPageShown() || CurrentPage() != TWorkPage::Design) return;
  design_->Refresh();
}

void TMainForm::BuildDesignTabs(const std::string& element) { design_->BuildDesignTabs(element); }

void TMainForm::EndPicking() { design_->EndPicking(); }

}  // namespace zv
