#include "workspace/banner.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPalette>

#include "document/environment/flash_settings.h"
#include "document/environment/folders.h"
#include "platform/data_tree.h"
#include "platform/error.h"
#include "widgets/flash/shockwave_flash_ex.h"
#include "widgets/msg_form.h"
#include "workspace/banner_movie.h"

namespace zv {

TBanner::TBanner(QWidget* panel, FlashControlFactory factory) : QObject(panel), panel_(panel) {
  control_ = factory ? factory(panel) : new TShockwaveFlashEx(panel);
  QLayout* layout = panel->layout();
  if (!layout) {
    layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  layout->addWidget(control_);
  layout->setAlignment(control_, Qt::AlignLeft);
  control_->setFixedSize(450, 100);
  control_->SetMenu(false);
  control_->SetProcessMouseMessages(true);
  // The banner stands on its one frame and takes no input: once still, a picture of it stays and its
  // page with the page's renderer goes (the start page then costs neither a core nor the renderer's memory).
  control_->SetPictureWhenStill(true);
  connect(control_, &FlashControl::OnFSCommand, this, &TBanner::BannerFSCommand);

  ShowText = [this](const QString& text) { TMsgForm::ShowMsg(TMsgForm::kNotice, text, QString()); };
  SwapSettings = [] { SwapFlashSettings(true); };
}

void TBanner::LoadBanner(bool check_for_update) {
  const QColor face = QApplication::palette().color(QPalette::Button);
  control_->SetBackgroundColor((static_cast<quint32>(face.red()) << 16) | (face.green() << 8) | face.blue());
  BannerSize size;
  const std::string movie = AppFolders().TempRootFolder + "intro.swf";
  try {
    size = LoadBannerMovie(ResolveDataPath(AppFolders().IntroFolder + "intro.swf"), movie, check_for_update);
  } catch (const Error&) {
    // Without a movie the start page simply shows no banner.
    control_->setFixedSize(0, 0);
    return;
  }
  control_->setFixedSize(size.Width, size.Height);
  control_->SetMovie(QString::fromStdString(movie));
}

void TBanner::BannerFSCommand(const QString& command, const QString& arguments) {
  const BannerReaction r = BannerCommand(command.toStdString(), arguments.toStdString());
  if (r.SwapSettings && SwapSettings) SwapSettings();
  if (!r.Message.empty() && ShowText) ShowText(QString::fromStdString(r.Message));
  // The movie never ends the program itself: the window closes the normal way, which asks to save
  // a modified quiz and may be cancelled.
  if (r.Close && panel_) panel_->window()->close();
}

}  // namespace zv
