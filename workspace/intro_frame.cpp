#include "workspace/intro_frame.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "platform/shell_open.h"

namespace zv {

namespace {

// The maker's tutorial pages; the program's version and the button's tag are added.
constexpr const char* kTutorialPage = "https://zentrova.example/tutorials/training.php";
constexpr const char* kTutorialVersion = "2.00";

QToolButton* MakeButton(QWidget* parent, const QString& text, const QIcon& icon) {
  auto* b = new QToolButton(parent);
  b->setText(text);
  b->setIcon(icon);
  b->setAutoRaise(true);
  b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  b->setMinimumHeight(22);
  return b;
}

QFrame* Rule(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setStyleSheet(QStringLiteral("color: silver;"));
  return line;
}

// A column: a bold heading, a silver rule, then what the caller adds.
QVBoxLayout* Column(QWidget* column, const QString& heading) {
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setSpacing(3);
  auto* title = new QLabel(heading, column);
  QFont f = title->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.3);
  title->setFont(f);
  layout->addWidget(title);
  layout->addWidget(Rule(column));
  return layout;
}

}  // namespace

std::vector<RecentEntry> RecentEntries(const TSettingsData& settings) {
  std::vector<RecentEntry> entries;
  for (int i = 0; i < kRecentFileCount; ++i) {
    const std::string& path = settings.RecentFiles[i];
    const std::string name = std::filesystem::path(path).filename().string();
    // The name without ".pzv"; only project files are ever added to the list.
    if (name.size() <= 4) continue;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) continue;
    const QString caption = QString::fromStdString(name.substr(0, name.size() - 4)).toLower();
    entries.push_back({caption.toStdString(), i + 1, path});
  }
  // Names that repeat tell their files apart by the folder that holds them: its name, or its whole path
  // when two folders share that name too.
  const auto repeats = [&entries](const std::string& caption) {
    return std::count_if(entries.begin(), entries.end(), [&](const RecentEntry& e) { return e.Caption == caption; }) >
           1;
  };
  std::vector<std::string> folder_names;
  for (const RecentEntry& e : entries) {
    folder_names.push_back(std::filesystem::path(e.Path).parent_path().filename().string());
  }
  std::vector<RecentEntry> shown = entries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!repeats(entries[i].Caption)) continue;
    bool folder_repeats = false;
    for (std::size_t j = 0; j < entries.size(); ++j) {
      folder_repeats |= j != i && entries[j].Caption == entries[i].Caption && folder_names[j] == folder_names[i];
    }
    const std::string folder =
        folder_repeats ? std::filesystem::path(entries[i].Path).parent_path().string() : folder_names[i];
    shown[i].Caption += " (" + folder + ")";
  }
  return shown;
}

std::string TutorialAddress(int tag) {
  return std::string(kTutorialPage) + "?version=" + kTutorialVersion + "&id=" + std::to_string(tag);
}

TIntroFrame::TIntroFrame(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  Panel = new QWidget(this);
  Panel->setObjectName(QStringLiteral("Panel"));
  auto* panel_layout = new QVBoxLayout(Panel);
  panel_layout->setContentsMargins(0, 0, 0, 0);
  auto* columns = new QHBoxLayout;
  panel_layout->addLayout(columns, 1);

  auto* create = new QWidget(Panel);
  QVBoxLayout* c = Column(create, tr("Create"));
  btCreateNewMovie = MakeButton(create, tr("Create new quiz"), style()->standardIcon(QStyle::SP_FileDialogNewFolder));
  c->addWidget(btCreateNewMovie);
  c->addStretch(1);

  auto* recent = new QWidget(Panel);
  recent->setObjectName(QStringLiteral("pRecentMovies"));
  QVBoxLayout* r = Column(recent, tr("Recent Quizzes"));
  recent_layout_ = new QVBoxLayout;
  recent_layout_->setSpacing(3);
  r->addLayout(recent_layout_);
  shOpen = Rule(recent);
  r->addWidget(shOpen);
  btOpenMovie = MakeButton(recent, tr("Open ..."), style()->standardIcon(QStyle::SP_DialogOpenButton));
  r->addWidget(btOpenMovie);
  r->addStretch(1);

  auto* training = new QWidget(Panel);
  QVBoxLayout* t = Column(training, tr("Tutorials"));
  const char* tutorials[] = {"Getting started", "How to edit your quiz", "How to get quiz reports"};
  for (int tag = 1; tag <= 3; ++tag) {
    QToolButton* b = MakeButton(training, tr(tutorials[tag - 1]), style()->standardIcon(QStyle::SP_DialogHelpButton));
    t->addWidget(b);
    connect(b, &QToolButton::clicked, this, [tag] { OpenWithShell(TutorialAddress(tag)); });
  }
  t->addStretch(1);

  for (QWidget* w : {create, recent, training}) columns->addWidget(w, 1);

  pFlashIntro = new QWidget(Panel);
  pFlashIntro->setObjectName(QStringLiteral("pFlashIntro"));
  pFlashIntro->setFixedHeight(150);
  panel_layout->addWidget(pFlashIntro);
  Panel->resize(666, 471);

  connect(btCreateNewMovie, &QToolButton::clicked, this, &TIntroFrame::NewClicked);
  connect(btOpenMovie, &QToolButton::clicked, this, &TIntroFrame::OpenClicked);
}

void TIntroFrame::UpdateRecentList(QMenu* open_recent) {
  // The button or menu item whose click opened a file may be the one emitting that click right
  // now: the old ones leave at once and are deleted once the click is over.
  for (QToolButton* b : RecentButtons) {
    b->hide();
    recent_layout_->removeWidget(b);
    b->deleteLater();
  }
  RecentButtons.clear();
  if (open_recent) {
    for (QAction* a : open_recent->actions()) {
      open_recent->removeAction(a);
      a->deleteLater();
    }
  }
  const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
  QWidget* column = btOpenMovie->parentWidget();
  for (const RecentEntry& e : RecentEntries(SettingsData)) {
    const QString caption = QString::fromStdString(e.Caption);
    const QString path = QString::fromStdString(e.Path);
    const int tag = e.Tag;
    if (open_recent) {
      QAction* item = open_recent->addAction(caption);
      item->setData(tag);
      connect(item, &QAction::triggered, this, [this, tag] { emit RecentClicked(tag); });
    }
    QToolButton* b = MakeButton(column, caption, icon);
    b->setToolTip(path);
    b->setProperty("tag", tag);
    recent_layout_->addWidget(b);
    connect(b, &QToolButton::clicked, this, [this, tag] { emit RecentClicked(tag); });
    RecentButtons.push_back(b);
  }
  shOpen->setVisible(!RecentButtons.empty());
  if (open_recent) open_recent->setEnabled(!RecentButtons.empty());
}

void TIntroFrame::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // 666 x 471 where there is room; a narrower window narrows the columns rather than cutting them.
  Panel->resize(std::min(666, width()), std::min(471, std::max(height(), Panel->minimumSizeHint().height())));
  // Centred across; up and down centred less half the banner's height, never above the top.
  const int x = std::max(0, (width() - Panel->width()) / 2);
  const int y = std::max(0, (height() - Panel->height()) / 2 - pFlashIntro->height() / 2);
  Panel->move(x, y);
}

}  // namespace zv
