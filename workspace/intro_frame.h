#pragma once
// The start page shown while no quiz is open: "Create new quiz", the recent quizzes with
// "Open ...", the tutorial links, and the place of the start-page banner.

#include <QWidget>
#include <string>
#include <vector>

#include "document/environment/settings_data.h"

class QMenu;
class QToolButton;
class QFrame;
class QVBoxLayout;

namespace zv {

// One recent quiz as the start page lists it: caption (the file name without ".pzv", lower
// case), the settings slot's tag 1..10 and the full path.
struct RecentEntry {
  std::string Caption;
  int Tag = 0;
  std::string Path;
};
// The entries of the recent-files list that name an existing file, newest first.
std::vector<RecentEntry> RecentEntries(const TSettingsData& settings);

// The tutorial page of a tutorial button (tags 1..3).
std::string TutorialAddress(int tag);

class TIntroFrame : public QWidget {
  Q_OBJECT

 public:
  explicit TIntroFrame(QWidget* parent = nullptr);

  // Rebuilds the recent buttons and the "Open Recent" menu from the settings record.
  void UpdateRecentList(QMenu* open_recent);

  QToolButton* btCreateNewMovie = nullptr;
  QToolButton* btOpenMovie = nullptr;
  QFrame* shOpen = nullptr;
  QWidget* Panel = nullptr;
  QWidget* pFlashIntro = nullptr;
  // The recent buttons of the last rebuild.
  std::vector<QToolButton*> RecentButtons;

 signals:
  void NewClicked();
  void OpenClicked();
  // A recent entry (tag 1..10) was chosen.
  void RecentClicked(int tag);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QVBoxLayout* recent_layout_ = nullptr;
};

}  // namespace zv
