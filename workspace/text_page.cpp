/*
 * Builds the Text page and routes its commands to the open quiz's outline. The constructor lays
 * out, top to bottom, the toolbar with the hyperlink box, the outline frame, the property panels,
 * the Syntax Check list and the status bar. Every command reaches the outline through
 * zv::Outline(*quiz_) and does nothing until SetQuiz has given the page a quiz. Most commands run
 * inside Guarded, so a zv::Error becomes a message box, and they end by redrawing the outline and
 * refreshing the button states. Edit menu entries are enabled only while the menu is open and are
 * re-checked by RunEditItem when a shortcut fires them.
 */
#include "workspace/text_page.h"

// In this file, in order: the toolbar pictures drawn from text; building the page (toolbar, menus);
// the quiz shown and the commands run on the outline (styles, speech, new items, question type);
// the property panel and button states; spelling; the Edit menu; the Syntax Check list.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstring>

#include "audio/ui/audio_icons.h"
#include "audio/ui/speech_commands.h"
#include "document/environment/settings_data.h"
#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/formatted_text.h"
#include "document/model/quiz.h"
#include "document/outline/appearance_scheme.h"
#include "document/outline/outline_editor.h"
#include "platform/error.h"
#include "platform/shell_open.h"
#include "widgets/qt_text.h"
#include "workspace/appearance_form.h"
#include "workspace/code_page_field.h"
#include "workspace/hyperlink_form.h"
#include "workspace/main_form_dialogs.h"
#include "workspace/outline_commands.h"
#include "workspace/property_panels.h"
#include "workspace/quiz_frame_widget.h"
#include "workspace/spell_check_form.h"
#include "workspace/spell_options_form.h"
#include "workspace/surface_ex.h"
#include "workspace/syntax_list.h"

namespace zv {

namespace {

// The Syntax Check list's height when open.
constexpr int kLogHeight = 90;

// A toolbar picture drawn from a few characters, so the buttons need no picture files.
QIcon TextIcon(const QString& text, int style_bits = 0) {
  // The pixmap is 20x20 to match the toolbar's icon size set in BuildToolbar. For example, "@"
  // with kStyleLink | kStyleUnderline is drawn as an underlined blue character, and plain "[+]" is
  // drawn black.
  QPixmap pm(20, 20);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::TextAntialiasing);
  QFont f = QApplication::font();
  f.setPixelSize(15);
  // Each masked int converts to bool, so any nonzero result of the mask turns the attribute on.
  f.setBold(style_bits & kStyleBold);
  f.setItalic(style_bits & kStyleItalic);
  f.setUnderline(style_bits & kStyleUnderline);
  p.setFont(f);
  p.setPen(style_bits & kStyleLink ? QColor(0, 0, 200) : QColor(Qt::black));
  p.drawText(pm.rect(), Qt::AlignCenter, text);
  return QIcon(pm);
}

// The Spelling button's picture: "abc" over a tick.
QIcon SpellIcon() {
  // "abc" fills the top ten pixel rows and the green tick is drawn in the rows below it, so the
  // two never overlap.
  QPixmap pm(20, 20);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QFont f = QApplication::font();
  f.setPixelSize(9);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::black);
  p.drawText(QRect(0, 0, 20, 10), Qt::AlignCenter, QStringLiteral("abc"));
  p.setPen(QPen(QColor(0, 140, 0), 2));
  p.drawPolyline(QPolygon({QPoint(5, 14), QPoint(9, 18), QPoint(16, 11)}));
  return QIcon(pm);
}

}  // namespace

bool IsWebAddress(const std::string& address) {
  const QString a = QString::fromStdString(address).toLower();
  for (const char* scheme : {"http://", "https://", "ftp://", "mailto:"}) {
    if (a.startsWith(QLatin1String(scheme)) && a.size() > static_cast<int>(std::strlen(scheme))) return true;
  }
  return false;
}

TTextPage::TTextPage(Registry& registry, MainFormDialogs& dialogs, QWidget* parent)
    : QWidget(parent), registry_(registry), dialogs_(dialogs) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  // BuildMenus must run first, because BuildToolbar hands add_menu_ to btAdd. BuildToolbar also
  // creates the Toolbar and pLink widgets that are placed just below.
  BuildMenus();
  BuildToolbar();
  auto* top = new QWidget(this);
  auto* top_layout = new QHBoxLayout(top);
  top_layout->setContentsMargins(0, 0, 0, 0);
  top_layout->setSpacing(5);
  top_layout->addWidget(Toolbar);
  top_layout->addWidget(pLink);
  top_layout->addStretch(1);
  layout->addWidget(top);

  // This frame stays empty until SetQuiz puts an outline widget into outline_layout_; the stretch
  // factor of 1 gives it all the spare height.
  outline_area_ = new QFrame(this);
  static_cast<QFrame*>(outline_area_)->setFrameShape(QFrame::StyledPanel);
  outline_layout_ = new QVBoxLayout(outline_area_);
  outline_layout_->setContentsMargins(1, 1, 1, 1);
  layout->addWidget(outline_area_, 1);

  PanelArea = new QFrame(this);
  PanelArea->setObjectName(QStringLiteral("NotebookProperties"));
  auto* panel_layout = new QVBoxLayout(PanelArea);
  panel_layout->setContentsMargins(0, 0, 0, 0);
  // Any change the panels report refreshes the toolbar buttons. A refused letter's reason goes to
  // the status hint; the null check covers the label, which is only created further down.
  Panels = new TPropertyPanels(PanelArea, [this] { UpdateEditButtons(); });
  connect(Panels, &TPropertyPanels::LettersRefused, this, [this](const QString& reason) {
    if (pStatusHint) pStatusHint->setText(reason);
  });
  panel_layout->addWidget(Panels);
  layout->addWidget(PanelArea);

  // The list starts hidden with zero height; ShowSyntaxLog switches it between 0 and kLogHeight.
  syntax_ = new TSyntaxList(this);
  syntax_->setObjectName(QStringLiteral("pLog"));
  syntax_->setFixedHeight(0);
  syntax_->hide();
  layout->addWidget(syntax_);
  // The list's request is forwarded as the page's own signal, so the owner of the page runs the
  // check.
  connect(syntax_, &TSyntaxList::CheckRequested, this, &TTextPage::CheckSyntaxRequested);
  connect(syntax_, &TSyntaxList::CloseRequested, this, [this] { ShowSyntaxLog(false); });
  connect(syntax_, &TSyntaxList::LineActivated, this, &TTextPage::SyntaxLineActivated);

  auto* status = new QFrame(this);
  status->setObjectName(QStringLiteral("pStatus"));
  status->setFrameShape(QFrame::StyledPanel);
  auto* status_layout = new QHBoxLayout(status);
  status_layout->setContentsMargins(2, 1, 2, 1);
  // Checkable so it reflects whether the list is open; ShowSyntaxLog keeps its state in step when
  // the list closes itself.
  btLiveSyntaxCheck = new QToolButton(status);
  btLiveSyntaxCheck->setText(tr("Syntax Check"));
  btLiveSyntaxCheck->setCheckable(true);
  btLiveSyntaxCheck->setAutoRaise(true);
  status_layout->addWidget(btLiveSyntaxCheck);
  pStatusHint = new QLabel(status);
  pStatusHint->setObjectName(QStringLiteral("pStatusHint"));
  pStatusHint->setTextFormat(Qt::PlainText);
  // A long reason is cut at the window's edge rather than widening the window.
  pStatusHint->setMinimumWidth(1);
  status_layout->addWidget(pStatusHint, 1);
  pInsertMode = new QLabel(tr("Insert"), status);
  pInsertMode->setFrameShape(QFrame::Panel);
  pInsertMode->setFrameShadow(QFrame::Sunken);
  // The width fits the "Overwrite" text plus 12 pixels, so switching between the two texts does
  // not shift the status bar.
  pInsertMode->setMinimumWidth(pInsertMode->fontMetrics().horizontalAdvance(tr("Overwrite")) + 12);
  pInsertMode->setAlignment(Qt::AlignCenter);
  status_layout->addWidget(pInsertMode);
  layout->addWidget(status);
  // clicked carries the new checked state. Opening the list also asks for a check; closing only
  // hides it.
  connect(btLiveSyntaxCheck, &QToolButton::clicked, this, [this](bool pressed) {
    ShowSyntaxLog(pressed);
    if (pressed) emit CheckSyntaxRequested();
  });
}

// Deleting the outline widget through its unique_ptr also removes it from its Qt parent's
// children, so it is deleted exactly once.
TTextPage::~TTextPage() { outline_.reset(); }

void TTextPage::BuildToolbar() {
  Toolbar = new QToolBar(this);
  Toolbar->setObjectName(QStringLiteral("TextToolbar"));
  Toolbar->setIconSize(QSize(20, 20));
  // InstantPopup makes the whole button open the Add menu; the button has no action of its own.
  btAdd = new QToolButton(Toolbar);
  btAdd->setIcon(TextIcon(QStringLiteral("+"), kStyleBold));
  btAdd->setText(tr("Add"));
  btAdd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  btAdd->setToolTip(tr("Add category (CTRL - G) \nAdd question (CTRL - Q) \nAdd answer (CTRL - A)"));
  btAdd->setMenu(add_menu_);
  btAdd->setPopupMode(QToolButton::InstantPopup);
  Toolbar->addWidget(btAdd);

  const QStyle* st = style();
  btRemove = Toolbar->addAction(st->standardIcon(QStyle::SP_TrashIcon), tr("Delete"));
  btRemove->setToolTip(tr("Delete (CTRL - Del)"));
  btDown = Toolbar->addAction(st->standardIcon(QStyle::SP_ArrowDown), tr("Move down"));
  btDown->setToolTip(tr("Move down (CTRL - Down Arrow)"));
  btUp = Toolbar->addAction(st->standardIcon(QStyle::SP_ArrowUp), tr("Move up"));
  btUp->setToolTip(tr("Move up (CTRL - Up Arrow)"));
  btExpandAll = Toolbar->addAction(TextIcon(QStringLiteral("[+]")), tr("Expand all"));
  btExpandAll->setToolTip(tr("Expand all questions (CTRL +)"));
  btCollapseAll = Toolbar->addAction(TextIcon(QStringLiteral("[-]")), tr("Collapse all"));
  btCollapseAll->setToolTip(tr("Collapse all questions (CTRl -)"));
  btSpell = Toolbar->addAction(SpellIcon(), tr("Spelling"));
  btSpell->setToolTip(tr("Spelling"));
  btTTS = new QToolButton(Toolbar);
  btTTS->setIcon(MakeAudioIcon(AudioIcon::Speech, 20));
  btTTS->setText(tr("Text-to-Speech"));
  btTTS->setToolTip(tr("Text-to-Speech"));
  btTTS->setPopupMode(QToolButton::InstantPopup);
  auto* speech_menu = new QMenu(btTTS);
  itTTSApplyToAll = speech_menu->addAction(tr("Apply To All"));
  itTTSRemoveAudio = speech_menu->addAction(tr("Remove Audio"));
  btTTS->setMenu(speech_menu);
  Toolbar->addWidget(btTTS);
  FormatSeparator = Toolbar->addSeparator();
  btBold = Toolbar->addAction(TextIcon(QStringLiteral("B"), kStyleBold), tr("Bold"));
  btBold->setToolTip(tr("Bold (CTRL-B)"));
  btItalic = Toolbar->addAction(TextIcon(QStringLiteral("I"), kStyleItalic), tr("Italic"));
  btItalic->setToolTip(tr("Italic (CTRL-I)"));
  btUnderline = Toolbar->addAction(TextIcon(QStringLiteral("U"), kStyleUnderline), tr("Underline"));
  btUnderline->setToolTip(tr("Underline (CTRL-U)"));
  btHyperlink = Toolbar->addAction(TextIcon(QStringLiteral("@"), kStyleLink | kStyleUnderline), tr("Hyperlink"));
  btHyperlink->setToolTip(tr("Hyperlink ( CTRL - K )"));
  // Clicking a checkable action flips its tick at once. StyleClicked then resets the tick from the
  // caret's real style through UpdateFormatButtons.
  for (QAction* a : {btBold, btItalic, btUnderline, btHyperlink}) a->setCheckable(true);

  // After a delete the selected item has changed, so the property panel is rebuilt before the
  // buttons are refreshed.
  connect(btRemove, &QAction::triggered, this, [this] {
    RunCommand(TEditCommand::Delete);
    ShowPropertyPanel();
    UpdateEditButtons();
  });
  connect(btDown, &QAction::triggered, this, [this] {
    RunCommand(TEditCommand::MoveDown);
    UpdateEditButtons();
  });
  connect(btUp, &QAction::triggered, this, [this] {
    RunCommand(TEditCommand::MoveUp);
    UpdateEditButtons();
  });
  connect(btExpandAll, &QAction::triggered, this, [this] {
    RunCommand(TEditCommand::ExpandAll);
    UpdateFormatButtons();
  });
  connect(btCollapseAll, &QAction::triggered, this, [this] {
    RunCommand(TEditCommand::CollapseAll);
    UpdateFormatButtons();
  });
  connect(btSpell, &QAction::triggered, this, &TTextPage::CheckSpelling);
  // Both entries share RunSpeechCommand and differ only in the function applied to the quiz.
  connect(itTTSApplyToAll, &QAction::triggered, this, [this] { RunSpeechCommand(ApplySpeechToAll); });
  connect(itTTSRemoveAudio, &QAction::triggered, this, [this] { RunSpeechCommand(RemoveAllAudio); });
  connect(btBold, &QAction::triggered, this, [this] { StyleClicked(kStyleBold); });
  connect(btItalic, &QAction::triggered, this, [this] { StyleClicked(kStyleItalic); });
  connect(btUnderline, &QAction::triggered, this, [this] { StyleClicked(kStyleUnderline); });
  connect(btHyperlink, &QAction::triggered, this, [this] { StyleClicked(kStyleLink); });

  // The address box of the hyperlink at the caret.
  pLink = new QWidget(this);
  pLink->setObjectName(QStringLiteral("pLink"));
  auto* link_layout = new QHBoxLayout(pLink);
  link_layout->setContentsMargins(0, 0, 0, 0);
  edURL = new QLineEdit(QStringLiteral("http://"), pLink);
  edURL->setMinimumWidth(220);
  GuardCodePageField(edURL);
  btTestURL = new QToolButton(pLink);
  btTestURL->setText(tr("Test"));
  btURLWindowSettings = new QToolButton(pLink);
  btURLWindowSettings->setText(tr("Browser window"));
  link_layout->addWidget(edURL, 1);
  link_layout->addWidget(btTestURL);
  link_layout->addWidget(btURLWindowSettings);
  pLink->hide();
  // textEdited fires only for the user's typing, not for setText, so UpdateFormatButtons can fill
  // the box without writing back to the link. The new text replaces the Url of the link at the
  // caret; if no link is there, the edit is dropped.
  connect(edURL, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (!quiz_ || !zv::Outline(*quiz_).CurrentEdit) return;
    THyperlinkData* link = zv::Outline(*quiz_).CurrentEdit->GetHyperlinkAtCaret();
    if (!link) return;
    link->Url = AnsiFromQt(text);
    // The address is part of the document: Save must write it and Close must ask.
    quiz_->SetModified(true);
  });
  // The trimmed text is opened only if its scheme passes IsWebAddress. Both a refused scheme and a
  // failed OpenWithShell give the same error message.
  connect(btTestURL, &QToolButton::clicked, this, [this] {
    const std::string address = edURL->text().trimmed().toStdString();
    if (!IsWebAddress(address) || !OpenWithShell(address)) {
      dialogs_.ShowMsg(TMsgForm::kError, tr("Cannot open this address."),
                       tr("Only http, https, mailto and ftp addresses are opened."));
    }
  });
  connect(btURLWindowSettings, &QToolButton::clicked, this, &TTextPage::EditLinkWindow);
}

// The quiz is marked modified only when the form reports a change; with no link at the caret,
// nothing opens.
void TTextPage::EditLinkWindow() {
  if (!quiz_ || !zv::Outline(*quiz_).CurrentEdit) return;
  THyperlinkData* link = zv::Outline(*quiz_).CurrentEdit->GetHyperlinkAtCaret();
  if (link && TURLWindowForm::EditLinkWindow(*link, this)) quiz_->SetModified(true);
}

void TTextPage::BuildMenus() {
  add_menu_ = new QMenu(this);
  // Each Add menu entry gets an AddItem code: the first entry adds a category (-1), the last adds
  // an answer (-2), and each entry in between passes its question type. With eleven entries, i=0
  // gives -1, i=10 gives -2, and i=3 gives kAddMenu[3].type.
  for (std::size_t i = 0; i < kAddMenu.size(); ++i) {
    const AddMenuEntry& e = kAddMenu[i];
    QAction* a = add_menu_->addAction(tr(e.caption));
    const int what = i == 0 ? -1 : i == kAddMenu.size() - 1 ? -2 : e.type;
    connect(a, &QAction::triggered, this, [this, what] { AddItem(what); });
    // Only the middle, question-type entries are hidden for kNumerical; the category and answer
    // entries stay visible whatever their type field holds.
    if (e.type == kNumerical && what >= 0) a->setVisible(false);
    AddActions[i] = a;
    if (e.separator_after) add_menu_->addSeparator();
  }
  // Enabling is recomputed each time the menu opens: the first entry follows Category, the last
  // follows Answer, and all others follow Questions. Without a quiz, all of them are disabled.
  connect(add_menu_, &QMenu::aboutToShow, this, [this] {
    const AddMenuState s = quiz_ ? GetAddMenuState(*quiz_) : AddMenuState{false, false, false};
    for (std::size_t i = 0; i < AddActions.size(); ++i) {
      AddActions[i]->setEnabled(i == 0 ? s.Category : i == AddActions.size() - 1 ? s.Answer : s.Questions);
    }
  });

  type_menu_ = new QMenu(this);
  // TypeActions is indexed by each entry's type value, so every type in kTypeMenu must be below
  // kQuestionTypeCount.
  for (const AddMenuEntry& e : kTypeMenu) {
    QAction* a = type_menu_->addAction(tr(e.caption));
    a->setCheckable(true);
    const int type = e.type;
    // The question id is read from type_menu_question_ when the entry fires, not when the menu is
    // built; the menu request sets it just before exec.
    connect(a, &QAction::triggered, this, [this, type] { ConvertQuestion(type_menu_question_, type); });
    if (type == kNumerical) a->setVisible(false);
    TypeActions[type] = a;
    if (e.separator_after) type_menu_->addSeparator();
  }

  edit_menu_ = new QMenu(tr("&Edit"), this);
  itUndo = edit_menu_->addAction(tr("Undo"));
  itUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  itRedo = edit_menu_->addAction(tr("Redo"));
  itRedo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
  edit_menu_->addSeparator();
  itCut = edit_menu_->addAction(tr("Cut"));
  itCopy = edit_menu_->addAction(tr("Copy"));
  itPaste = edit_menu_->addAction(tr("Paste"));
  itDelete = edit_menu_->addAction(tr("Delete"));
  edit_menu_->addSeparator();
  itDuplicate = edit_menu_->addAction(tr("Duplicate"));
  itDuplicate->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D));
  itSelectAll = edit_menu_->addAction(tr("Select All"));
  edit_menu_->addSeparator();
  QMenu* options = edit_menu_->addMenu(tr("Options"));
  itCheckUpdate = options->addAction(tr("Check for update at start-up"));
  itSpellOptions = options->addAction(tr("Spelling..."));
  itCapitalize = options->addAction(tr("Capitalize first letter"));
  itTTS = edit_menu_->addMenu(tr("Text-to-Speech"));
  SetUpSpeechMenu(itTTS);
  // QList::value yields null if SetUpSpeechMenu added no actions.
  itConvertAnswers = itTTS->actions().value(0);
  for (QAction* a : {itCheckUpdate, itCapitalize}) a->setCheckable(true);
  edit_menu_->addSeparator();
  itAppearance = edit_menu_->addAction(tr("Appearance..."));

  // The open menu shows what is possible now; closed, its shortcuts stay live and each command
  // checks the same rules when it runs.
  connect(edit_menu_, &QMenu::aboutToShow, this, &TTextPage::UpdateEditMenu);
  connect(edit_menu_, &QMenu::aboutToHide, this, &TTextPage::EnableEditShortcuts);
  // All eight editing entries go through RunEditItem, which re-checks whether the command is
  // possible before running it.
  for (QAction* a : {itUndo, itRedo, itCut, itCopy, itPaste, itDelete, itDuplicate, itSelectAll}) {
    connect(a, &QAction::triggered, this, [this, a] { RunEditItem(a); });
  }
  // These options write straight to the shared settings; UpdateEditMenu reads them back as ticks
  // when the menu opens.
  connect(itCheckUpdate, &QAction::triggered, this, [](bool on) { SettingsData.CheckForUpdate = on; });
  connect(itCapitalize, &QAction::triggered, this, [](bool on) { SettingsData.CapitalizeFirstLetter = on; });
  connect(itSpellOptions, &QAction::triggered, this, [this] { TSpellOptionsForm::Execute(registry_, window()); });
  connect(itAppearance, &QAction::triggered, this, [this] {
    TAppearanceForm::Execute(quiz_, registry_, window());
    // Whatever the dialog returned, the outline is measured and laid out with the scheme now in force.
    BuildSchemeCharMetrics();
    if (quiz_) zv::Outline(*quiz_).UpdateLayout();
  });
}

// Passing the quiz already shown does nothing, so its outline widget is not rebuilt. The old
// widget is destroyed before quiz_ changes, and its signal connections go with it.
void TTextPage::SetQuiz(TQuiz* quiz) {
  if (quiz_ == quiz) return;
  outline_.reset();
  quiz_ = quiz;
  // Without a quiz, the buttons fall back to the default-constructed states.
  if (!quiz_) {
    UpdateEditButtons();
    return;
  }
  outline_ = std::make_unique<TQuizFrameWidget>(*quiz_, outline_area_);
  outline_layout_->addWidget(outline_.get());
  connect(outline_.get(), &TQuizFrameWidget::TypingNotice, pStatusHint, &QLabel::setText);
  connect(outline_.get(), &TQuizFrameWidget::InsertModeChanged, this,
          [this](bool insert) { pInsertMode->setText(insert ? tr("Insert") : tr("Overwrite")); });
  // The request carries a question id rather than a pointer. A question that is no longer in the
  // quiz opens no menu.
  connect(outline_.get(), &TQuizFrameWidget::QuestionTypeMenuRequested, this, [this](QPoint at, int id) {
    TQuestion* q = quiz_ ? quiz_->FindQuestionById(id) : nullptr;
    if (!q) return;
    PrepareTypeMenu(*q);
    type_menu_question_ = id;
    type_menu_->exec(at);
  });
  // InsertModeChanged only reports later changes, so the label is set here from the new outline's
  // current mode.
  pInsertMode->setText(zv::Outline(*quiz_).InsertMode ? tr("Insert") : tr("Overwrite"));
  outline_->show();
}

// Only focus on the outline's surface counts; focus in a property panel returns false.
bool TTextPage::OutlineFocused() const { return outline_ && outline_->Surface()->hasFocus(); }

// Only zv::Error is caught; any other exception passes through.
void TTextPage::Guarded(const std::function<void()>& command) {
  try {
    command();
  } catch (const Error& e) {
    // What the quiz refused (a damaged quiz out of ids, a file that cannot be written) is shown;
    // it must never leave the slot, which would end the program.
    dialogs_.ShowMsg(TMsgForm::kError, QString::fromStdString(e.what()), QString());
  }
}

void TTextPage::RunCommand(TEditCommand command) {
  Guarded([&] {
    if (!quiz_) return;
    zv::Outline(*quiz_).ExecuteEditCommand(command);
    zv::Outline(*quiz_).Redraw();
  });
}

// The link bit and any other bit not listed fall to ToggleHyperlink. The format buttons are
// refreshed even without an edit at the caret, which undoes the tick the click flipped.
void TTextPage::StyleClicked(int bit) {
  Guarded([&] {
    if (quiz_ && zv::Outline(*quiz_).CurrentEdit) {
      TQEdit* e = zv::Outline(*quiz_).CurrentEdit;
      switch (bit) {
        case kStyleBold:
          e->ToggleBold();
          break;
        case kStyleItalic:
          e->ToggleItalic();
          break;
        case kStyleUnderline:
          e->ToggleUnderline();
          break;
        default:
          e->ToggleHyperlink();
          break;
      }
      zv::Outline(*quiz_).Redraw();
    }
    UpdateFormatButtons();
  });
}

// The speech job files are stamped before and after the command, and the two lists are compared.
// For example, Remove Audio on a quiz with no sound files gives two equal empty lists, and the
// quiz stays unmodified. The callback lets the command refresh the sound panels while it runs.
void TTextPage::RunSpeechCommand(void (*command)(TQuiz&, const std::function<void()>&)) {
  Guarded([&] {
    if (!quiz_) return;
    const auto stamps = [this] {
      std::vector<SoundStamp> list;
      for (const std::filesystem::path& file : SpeechJobFiles(*quiz_)) list.push_back(StampOf(file));
      return list;
    };
    const std::vector<SoundStamp> before = stamps();
    command(*quiz_, [this] { Panels->RefreshSoundPanels(); });
    // The sounds are part of the project: Save must write them and Close must ask.
    if (stamps() != before) quiz_->SetModified(true);
  });
}

// The Add menu codes: -1 adds a category and -2 an answer. Any other value is stored in
// NewQuestionType before AddQuestion runs. Adding an answer does not move the edit caret the way
// the other two do.
void TTextPage::AddItem(int what) {
  Guarded([&] {
    if (!quiz_) return;
    if (what == -1) {
      zv::Outline(*quiz_).ExecuteEditCommand(TEditCommand::AddCategory);
      zv::Outline(*quiz_).ShowEditCaret();
    } else if (what == -2) {
      zv::Outline(*quiz_).ExecuteEditCommand(TEditCommand::AddAnswer);
    } else {
      quiz_->NewQuestionType = static_cast<std::uint8_t>(what);
      zv::Outline(*quiz_).ExecuteEditCommand(TEditCommand::AddQuestion);
      zv::Outline(*quiz_).ShowEditCaret();
    }
    zv::Outline(*quiz_).Redraw();
    UpdateEditButtons();
    quiz_->SetModified(true);
    if (outline_) outline_->FocusSurface();
  });
}

// The question's current type is ticked, and types AllowedQuestionTypes refuses are disabled.
void TTextPage::PrepareTypeMenu(const TQuestion& question) {
  const std::array<bool, kQuestionTypeCount> allowed = AllowedQuestionTypes(question);
  for (int t = 0; t < kQuestionTypeCount; ++t) {
    TypeActions[t]->setEnabled(allowed[t]);
    TypeActions[t]->setChecked(t == question.Type);
  }
}

void TTextPage::ConvertQuestion(int question_id, int new_type) {
  Guarded([&] {
    TQuestion* q = quiz_ ? quiz_->FindQuestionById(question_id) : nullptr;
    if (!q) return;
    // The checkable entry flips its own tick; the menu shows the question's type again next time.
    if (new_type == q->Type) return;
    // Only a dialog result of 1 goes on to convert; any other answer leaves the question
    // unchanged.
    if (dialogs_.ShowMsg(TMsgForm::kQuestion, QtFromAnsi(ConvertQuestionPrompt(*q, new_type)), QString()) != 1) return;
    q->ChangeType(new_type);
    zv::Outline(*quiz_).ApplyAppearance();
    zv::Outline(*quiz_).UpdateScrollRange();
    // The panels forget their question before ShowPropertyPanel, so the panel is rebuilt for the
    // new type.
    Panels->InvalidateQuestion();
    ShowPropertyPanel();
    UpdateEditButtons();
    quiz_->SetModified(true);
    zv::Outline(*quiz_).Redraw();
  });
}

void TTextPage::ShowPropertyPanel() { Panels->ShowPropertyPanel(quiz_); }

void TTextPage::ResetPanels() { Panels->ResetWorkspace(); }

void TTextPage::UpdateEditButtons() {
  const EditButtonState s = quiz_ ? GetEditButtonState(*quiz_) : EditButtonState{};
  btRemove->setEnabled(s.Remove);
  btUp->setEnabled(s.Up);
  btDown->setEnabled(s.Down);
  btExpandAll->setEnabled(s.ExpandAll);
  btCollapseAll->setEnabled(s.CollapseAll);
  btSpell->setEnabled(s.Spelling);
  UpdateFormatButtons();
}

void TTextPage::CheckSpelling() {
  // When CheckQuiz returns false, the outline is neither laid out again nor redrawn.
  if (!quiz_ || !TSpellingForm::CheckQuiz(*quiz_, registry_, window())) return;
  // Replaced words change the width of their lines.
  zv::Outline(*quiz_).UpdateLayout();
  zv::Outline(*quiz_).Redraw();
  UpdateEditButtons();
}

void TTextPage::UpdateFormatButtons() {
  // The format buttons are shown or hidden as a group; the hyperlink button has its own flag.
  const FormatButtonState s = quiz_ ? GetFormatButtonState(*quiz_) : FormatButtonState{};
  btBold->setVisible(s.Formatting);
  btItalic->setVisible(s.Formatting);
  btUnderline->setVisible(s.Formatting);
  FormatSeparator->setVisible(s.Formatting);
  btHyperlink->setVisible(s.Hyperlink);
  btBold->setChecked(s.Style & kStyleBold);
  btItalic->setChecked(s.Style & kStyleItalic);
  btUnderline->setChecked(s.Style & kStyleUnderline);
  btHyperlink->setChecked(s.Style & kStyleLink);
  // The box is rewritten only when its text differs, so moving the caret within one link does not
  // reset the box's cursor or selection.
  if (s.InLink) {
    THyperlinkData* link = zv::Outline(*quiz_).CurrentEdit->GetHyperlinkAtCaret();
    const QString url = QtFromAnsi(link->Url);
    if (edURL->text() != url) edURL->setText(url);
    pLink->show();
  } else {
    pLink->hide();
  }
}

void TTextPage::EnableEditShortcuts() {
  // Called when the Edit menu closes and after each RunEditItem, so disabled entries never swallow
  // their shortcuts.
  for (QAction* a : {itUndo, itRedo, itCut, itCopy, itPaste, itDelete, itDuplicate, itSelectAll}) a->setEnabled(true);
}

void TTextPage::UpdateEditMenu() {
  // itUndo is left out because both branches below set it.
  for (QAction* a : {itRedo, itCut, itCopy, itPaste, itDelete, itDuplicate, itSelectAll}) a->setEnabled(false);
  itCheckUpdate->setChecked(SettingsData.CheckForUpdate);
  itCapitalize->setChecked(SettingsData.CapitalizeFirstLetter);
  itConvertAnswers->setChecked(SettingsData.SpeechConvertAnswers);
  if (quiz_ && OutlineFocused()) {
    TQEdit* e = zv::Outline(*quiz_).CurrentEdit;
    // Duplicate is refused when the caret's document is its question's scenario text.
    const bool scenario = e && e->GetQuestion() && &e->Doc == &e->GetQuestion()->ScenarioText;
    itDuplicate->setEnabled(e && !scenario);
    itUndo->setEnabled(zv::Outline(*quiz_).CanUndo());
    itRedo->setEnabled(zv::Outline(*quiz_).CanRedo());
    const bool selection = e && e->HasSelection();
    itCut->setEnabled(selection);
    itCopy->setEnabled(selection);
    itDelete->setEnabled(selection);
    // Paste needs non-empty clipboard text; Select All needs a document with some text.
    itPaste->setEnabled(e && !QApplication::clipboard()->text().isEmpty());
    itSelectAll->setEnabled(e && !e->Doc.Text.empty());
    return;
  }
  // Off the outline only a feedback box of the property panels can undo, with its own undo.
  QWidget* focus = QApplication::focusWidget();
  bool can_undo = false;
  if (focus && PanelArea->isAncestorOf(focus)) {
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
      can_undo = plain->document()->isUndoAvailable();
    } else if (auto* rich = qobject_cast<QTextEdit*>(focus)) {
      can_undo = rich->document()->isUndoAvailable();
    }
  }
  itUndo->setEnabled(can_undo);
}

// The command first runs UpdateEditMenu to find out whether it is possible now. Then every entry
// is enabled again so shortcuts keep working. For example, Ctrl+Z with focus in a panel's
// QPlainTextEdit: the outline is not focused, so Undo depends on that document and the edit's own
// undo runs.
void TTextPage::RunEditItem(QAction* item) {
  Guarded([&] {
    if (!quiz_) return;
    UpdateEditMenu();
    const bool possible = item->isEnabled();
    EnableEditShortcuts();
    if (!possible) return;
    if (item == itUndo) {
      if (OutlineFocused() && zv::Outline(*quiz_).CanUndo()) {
        zv::Outline(*quiz_).UndoEdit();
        ShowPropertyPanel();
        UpdateEditButtons();
      } else if (auto* plain = qobject_cast<QPlainTextEdit*>(QApplication::focusWidget())) {
        plain->undo();
      } else if (auto* rich = qobject_cast<QTextEdit*>(QApplication::focusWidget())) {
        rich->undo();
      }
      zv::Outline(*quiz_).Redraw();
      return;
    }
    // Redo and Duplicate can only be enabled while the outline has the focus, so they act on the
    // outline directly.
    if (item == itRedo) {
      zv::Outline(*quiz_).Redo();
      ShowPropertyPanel();
      UpdateEditButtons();
      zv::Outline(*quiz_).Redraw();
      return;
    }
    if (item == itDuplicate) {
      zv::Outline(*quiz_).DuplicateItem();
      UpdateEditButtons();
      zv::Outline(*quiz_).Redraw();
      return;
    }
    // Cut, Copy, Paste, Delete and Select All act on the edit at the caret and return when there
    // is none.
    TQEdit* e = zv::Outline(*quiz_).CurrentEdit;
    if (!e) return;
    if (item == itCut) e->CutSelection();
    if (item == itCopy) e->CopySelection();
    if (item == itPaste) e->PasteText();
    if (item == itDelete) e->DeleteSelection();
    if (item == itSelectAll) e->SelectAll();
    UpdateFormatButtons();
    zv::Outline(*quiz_).Redraw();
  });
}

// Updates are suspended while the height and visibility change, so both changes are painted
// together. setChecked does not emit clicked, so syncing the status button does not run its slot
// again.
void TTextPage::ShowSyntaxLog(bool show) {
  log_shown_ = show;
  setUpdatesEnabled(false);
  syntax_->setFixedHeight(show ? kLogHeight : 0);
  syntax_->setVisible(show);
  btLiveSyntaxCheck->setChecked(show);
  setUpdatesEnabled(true);
  update();
}

}  // namespace zv
