#pragma once
// TBanner: the start page's banner, a movie player on the page's banner panel. It builds the banner
// movie when the temporary folder has none, loads it, and obeys the commands the movie sends.

#include <QObject>
#include <QPointer>
#include <functional>

#include "widgets/flash/flash_control.h"

namespace zv {

class TBanner : public QObject {
  Q_OBJECT

 public:
  // The player is made by `factory` on `panel` (the start page's pFlashIntro, not null), or as
  // TShockwaveFlashEx when no factory is given; it goes at the left of the panel's layout.
  TBanner(QWidget* panel, FlashControlFactory factory = nullptr);

  // Colours the player like the window, builds TempRootFolder + "intro.swf" from IntroFolder +
  // "intro.swf" when missing, sizes the player to the movie and loads it. A movie that cannot be
  // written leaves the banner empty.
  void LoadBanner(bool check_for_update);
  // The movie's commands: "FlashVersion", "message" and "halt".
  void BannerFSCommand(const QString& command, const QString& arguments);

  FlashControl* Control() const { return control_; }

  // Shows a banner text in a message box over the window; tests replace it.
  std::function<void(const QString&)> ShowText;
  // Installs the program's player settings; tests replace it.
  std::function<void()> SwapSettings;

 private:
  QPointer<QWidget> panel_;
  QPointer<FlashControl> control_;
};

}  // namespace zv
