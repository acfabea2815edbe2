/*
 * Edits a quiz's design record in a settings page under a live preview. LoadDesignControls copies
 * the record into the controls, and edits flow back through Changed or the Store methods. A
 * single-shot timer then sends the record's XML to the preview once edits pause, while Refresh
 * rebuilds the whole preview movie through the host. The host also supplies dialogs, messages and
 * the wait window, and its defaults here use the program's own windows. The loading_ and
 * label_loading_ flags keep changes that code makes while filling controls from writing back into
 * the quiz, and the page stays disabled until SetQuiz gives it a quiz.
 */
#include "workspace/design_frame.h"

// In this file, in order (each part under its "----" line): the host's defaults (the program's own
// windows); the page and its toolbar; controls and fields; labels; buttons; the glyph style pages;
// patterns, textures and pictures; the Styles menu and presets; the preview, tabs and picking.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <filesystem>
#include <pugixml.hpp>

#include "document/environment/file_helpers.h"
#include "document/environment/folders.h"
#include "document/environment/user_defaults.h"
#include "document/model/quiz.h"
#include "document/text/text_helpers.h"
#include "platform/atomic_file.h"
#include "platform/bitmap_jpeg.h"
#include "platform/data_tree.h"
#include "platform/error.h"
#include "widgets/design_page_host.h"
#include "widgets/msg_form.h"
#include "widgets/new_notebook.h"
#include "widgets/new_tab_set.h"
#include "widgets/qt_text.h"
#include "widgets/tool_btn.h"
#include "widgets/wait_form.h"
#include "workspace/bitmap_image.h"
#include "workspace/captions_form.h"
#include "workspace/color_button_ex.h"

namespace zv {

namespace {

const QString kPresetFilter = QStringLiteral("Zentrova - Customize (*.zvdesign)");
const QString kImageFilter = QStringLiteral("Image Files (*.jpg *.gif *.png *.bmp)");

// Flat, text-only tool button used for the toolbar and the tab-row commands.
QToolButton* ToolButton(const QString& caption, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setText(caption);
  b->setAutoRaise(true);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return b;
}

// Shows a colour and also keeps it in the dynamic property zvColor. Unlike ChooseColor, it does
// not run the button's OnColorSelected.
void SetColor(TColorButtonEx* b, std::uint32_t bgr) {
  b->SetSelectedColor(bgr);
  b->setProperty("zvColor", QVariant::fromValue<quint32>(bgr));
}

}  // namespace

// ---- Host defaults: the program's own windows.

void DesignPageHost::RunWithWait(const QString& info, const std::function<void()>& job) {
  // The wait form is parented to whichever window is active at the moment of the call, which may
  // be none.
  QWidget* main = QApplication::activeWindow();
  RunWithWaitForm(main, info, job);
}

int DesignPageHost::ShowMsg(TMsgForm::Kind kind, const QString& text1, const QString& text2) {
  return TMsgForm::ShowMsg(kind, text1, text2);
}

QString DesignPageHost::OpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                     const QString& filter) {
  return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString DesignPageHost::SaveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                     const QString& filter) {
  return QFileDialog::getSaveFileName(parent, caption, folder, filter);
}

bool DesignPageHost::EditCaptions(QWidget* parent, TQuiz& quiz, const std::function<void()>& refresh) {
  return TCaptionsForm::Execute(quiz, refresh, parent);
}

// ---- The page

TDesignFrame::TDesignFrame(QWidget* parent, DesignPageHost& host, std::unique_ptr<DesignPreview> preview)
    : QWidget(parent), host_(host), preview_(std::move(preview)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Must come after the layout is created, because BuildToolbar adds its bar through layout();
  // adding it first places the toolbar above the preview.
  BuildToolbar();
  QWidget* preview_widget = preview_->Widget();
  // The preview object keeps ownership of its logic, but its widget is reparented into this
  // frame's layout.
  preview_widget->setParent(this);
  preview_widget->setMinimumHeight(120);
  layout->addWidget(preview_widget, 1);

  settings_ = new QWidget(this);
  auto* sl = new QVBoxLayout(settings_);
  sl->setContentsMargins(0, 0, 0, 0);
  sl->setSpacing(0);
  auto* tab_row = new QWidget(settings_);
  auto* tl = new QHBoxLayout(tab_row);
  tl->setContentsMargins(0, 0, 4, 0);
  TabSetQuestionsDesign = new TNewTabSet(tab_row);
  tl->addWidget(TabSetQuestionsDesign, 1);
  btPresetStyles = ToolButton(tr("Styles"), tab_row);
  btPresetStyles->setPopupMode(QToolButton::InstantPopup);
  ppmDesign = new QMenu(btPresetStyles);
  btPresetStyles->setMenu(ppmDesign);
  // The menu is rebuilt each time it opens, so preset files added to the design folder show up
  // without restarting.
  connect(ppmDesign, &QMenu::aboutToShow, this, &TDesignFrame::RebuildStylesMenu);
  connect(ppmDesign, &QMenu::triggered, this, &TDesignFrame::DesignPresetClick);
  btQuestionsDesignMinimize = ToolButton(tr("Minimize"), tab_row);
  btQuestionsDesignMaximize = ToolButton(tr("Maximize"), tab_row);
  // The settings start shown, so only Minimize is offered; ShowSettings swaps the two buttons.
  btQuestionsDesignMaximize->hide();
  connect(btQuestionsDesignMinimize, &QToolButton::clicked, this, [this] { ShowSettings(false); });
  connect(btQuestionsDesignMaximize, &QToolButton::clicked, this, [this] { ShowSettings(true); });
  tl->addWidget(btPresetStyles);
  tl->addWidget(btQuestionsDesignMinimize);
  tl->addWidget(btQuestionsDesignMaximize);
  sl->addWidget(tab_row);
  pages_holder_ = new QWidget(settings_);
  auto* pl = new QVBoxLayout(pages_holder_);
  pl->setContentsMargins(0, 0, 0, 0);
  NotebookQuestionsDesign = new TNewNotebook(pages_holder_);
  pl->addWidget(NotebookQuestionsDesign);
  // One height for every page, so the preview does not jump when the tab changes.
  pages_holder_->setFixedHeight(230);
  sl->addWidget(pages_holder_);
  layout->addWidget(settings_, 0);
  BuildPages();
  // Clicking a tab while the pages are minimized first restores them, then shows that tab's page.
  TabSetQuestionsDesign->OnClick = [this] {
    if (!pages_holder_->isVisible()) ShowSettings(true);
    SelectTab(TabSetQuestionsDesign->TabIndex());
  };

  design_timer_.setSingleShot(true);
  design_timer_.setInterval(kDesignDelayMs);
  connect(&design_timer_, &QTimer::timeout, this, &TDesignFrame::SendDesign);
  // Starts with the tabs for no element; without a quiz the page stays disabled until SetQuiz
  // enables it.
  BuildDesignTabs("");
  setEnabled(false);
}

TDesignFrame::~TDesignFrame() = default;

void TDesignFrame::BuildToolbar() {
  auto* bar = new QWidget(this);
  auto* l = new QHBoxLayout(bar);
  l->setContentsMargins(4, 2, 4, 2);
  btRefresh = ToolButton(tr("Refresh (F5)"), bar);
  btNeedRefresh = ToolButton(tr("Must refresh for the changes to take effect (F5)"), bar);
  btNeedRefresh->setStyleSheet(QStringLiteral("color: #800000; font-weight: bold;"));
  btNeedRefresh->hide();
  btViewAllQuestions = new TToolBtn(bar);
  btViewAllQuestions->SetCaption(tr("View all questions"));
  btViewAllQuestions->setText(tr("View all questions"));
  btViewAllQuestions->setToolButtonStyle(Qt::ToolButtonTextOnly);
  btSelect = new TToolBtn(bar);
  btSelect->SetCaption(tr("Select"));
  btSelect->setText(tr("Select"));
  btSelect->setToolButtonStyle(Qt::ToolButtonTextOnly);
  btSelect->hide();
  connect(btRefresh, &QToolButton::clicked, this, &TDesignFrame::Refresh);
  connect(btNeedRefresh, &QToolButton::clicked, this, &TDesignFrame::Refresh);
  // View all questions only changes which movie Refresh builds, so a click on it rebuilds the
  // preview at once.
  connect(btViewAllQuestions, &QToolButton::clicked, this, &TDesignFrame::Refresh);
  connect(btSelect, &QToolButton::clicked, this, &TDesignFrame::SelectClicked);
  l->addWidget(btRefresh);
  l->addWidget(btViewAllQuestions);
  l->addWidget(btSelect);
  l->addWidget(btNeedRefresh);
  l->addStretch(1);
  // The cast relies on the constructor having installed a QVBoxLayout before this call.
  static_cast<QVBoxLayout*>(layout())->addWidget(bar);
}

QWidget* TDesignFrame::Page(int index) const { return NotebookQuestionsDesign->widget(index); }

// Sets a colour the way a user's choice would: unlike SetColor, it runs the button's
// OnColorSelected if one is set.
void TDesignFrame::ChooseColor(TColorButtonEx* button, std::uint32_t bgr) {
  button->SetSelectedColor(bgr);
  if (button->OnColorSelected) button->OnColorSelected();
}

void TDesignFrame::SetQuiz(TQuiz* quiz) {
  // A pending send is dropped, because SendDesign reads quiz_ only when the timer fires.
  design_timer_.stop();
  quiz_ = quiz;
  setEnabled(quiz_ != nullptr);
  if (quiz_) LoadDesignControls();
}

// ---- Controls and fields

void TDesignFrame::OnChange(QWidget* control, bool refresh) {
  auto changed = [this, refresh] { Changed(refresh); };
  if (auto* c = qobject_cast<QCheckBox*>(control)) {
    connect(c, &QCheckBox::toggled, this, changed);
  } else if (auto* r = qobject_cast<QRadioButton*>(control)) {
    connect(r, &QRadioButton::toggled, this, changed);
  } else if (auto* s = qobject_cast<QSlider*>(control)) {
    connect(s, &QSlider::valueChanged, this, changed);
  } else if (auto* cb = qobject_cast<QComboBox*>(control)) {
    connect(cb, &QComboBox::currentIndexChanged, this, changed);
  } else if (auto* e = qobject_cast<QLineEdit*>(control)) {
    connect(e, &QLineEdit::textEdited, this, changed);
  } else if (auto* t = qobject_cast<QToolButton*>(control)) {
    connect(t, &QToolButton::toggled, this, changed);
  }
}

// With refresh set, the must-refresh button appears. In both cases the record is stored and the
// page's visibility rules run again. Nothing happens while loading or without a quiz.
void TDesignFrame::Changed(bool refresh) {
  if (loading_ || !quiz_) return;
  if (refresh) ShowNeedRefresh();
  StoreDesign();
  UpdatePageLogic();
}

void TDesignFrame::ShowNeedRefresh() {
  if (!loading_) btNeedRefresh->show();
}

void TDesignFrame::LoadDesignControls() {
  if (!quiz_) return;
  // The earlier flag is saved and restored rather than cleared, so a call made inside another
  // guarded load keeps that caller's state.
  const bool was_loading = loading_;
  loading_ = true;
  SelectTab(0);
  FillPatternLists();
  for (const Binding& b : bindings_) b.load();
  SelectLabelNode(0);
  lsButtons->setCurrentRow(0);
  button_record_ = 0;
  ShowButtonStyle();
  // The three finish lists start with no selection and no current row, and the finish options show
  // their first page.
  for (QListWidget* l : {cklStatus, cklFeedbackCategories, cklButtons}) {
    l->clearSelection();
    l->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
  }
  pFinishOptions->setCurrentIndex(0);
  // The design keeps RGB values, while the preview takes window order, hence the conversion.
  preview_->SetBackgroundColor(RgbToBgr(quiz_->Design.PageColor));
  UpdatePageLogic();
  loading_ = was_loading;
}

void TDesignFrame::StoreDesign() {
  if (loading_ || !quiz_) return;
  // Each binding copies its control back into the design record before the quiz is marked
  // modified.
  for (const Binding& b : bindings_) b.store();
  quiz_->SetModified(true);
  // A burst of changes (a track bar dragged) reaches the preview once, after the last.
  design_timer_.start();
}

void TDesignFrame::SendDesign() {
  // Runs when the timer fires and sends the whole design XML, not just the fields that changed.
  if (quiz_) preview_->ApplyDesign(QtFromUtf8(quiz_->GetDesignXml()));
}

void TDesignFrame::UpdatePageLogic() {
  const int layout_row = cklGeneralLayout->currentRow();
  // Layout row 1 shows options page 1, row 5 shows page 2, and any other row, including -1 for
  // none, shows page 0.
  layout_options_->setCurrentIndex(layout_row == 1 ? 1 : layout_row == 5 ? 2 : 0);
  pBackgroundBorder->setVisible(ckBackgroundBorder->isChecked());
  // max(0, …) maps a box with no selection (-1) to the first page.
  pgcBackgroundFillType->setCurrentIndex(std::max(0, cbBackgroundFillType->currentIndex()));
  pBackgroundTexture->setVisible(ckBackgroundTexture->isChecked());
  // The last entry of each pattern box is the appended "Custom", so a browse button shows only
  // while that entry is chosen; an empty box never counts as custom.
  auto custom = [](QComboBox* box) { return box->count() > 0 && box->currentIndex() == box->count() - 1; };
  btBackgroundPatternBrowse->setVisible(custom(cbBackgroundPattern));
  btBackgroundTextureBrowse->setVisible(custom(cbBackgroundTexture));
  btPanelPatternBrowse->setVisible(custom(cbPanelPattern));
  btPanelTextureBrowse->setVisible(custom(cbPanelTexture));
  // The rollover colour row is hidden through its form layout, so its label hides with it.
  if (auto* form = qobject_cast<QFormLayout*>(btRolloverColor->parentWidget()->layout())) {
    form->setRowVisible(btRolloverColor, ckRolloverEffect->isChecked());
  }
  pTOCOptions->setVisible(ckTOC->isChecked());
  pTOCBackground->setVisible(ckTOCBackground->isChecked());
  pgcPanelDesign->setCurrentIndex(std::max(0, cbPanelType->currentIndex()));
  pgcPanelFillType->setCurrentIndex(std::max(0, cbPanelFillType->currentIndex()));
  const bool slide = ckAnimationSlide->isChecked();
  pSlideKinds->setVisible(slide);
  pAnimationSettings[0]->setVisible(slide);
  // Slide directions show only while sliding is on and the first slide kind is not down.
  pSlideDirections->setVisible(slide && !btSlideKind[0]->Down());
  pAnimationSettings[1]->setVisible(ckAnimationQuestion->isChecked());
  pAnimationSettings[2]->setVisible(ckAnimationAnswers->isChecked());
  const bool own_server = rbSaveCustom->isChecked();
  edSaveResults->setEnabled(own_server);
  btSaveResults->setVisible(own_server);
  // isHidden reads the checkbox's own hidden flag, so this works even while the page holding it is
  // off screen.
  clbLabelGlowColor->setVisible(!ckLabelGlow->isHidden() && ckLabelGlow->isChecked());
  pLabelBackground->setVisible(ckLabelBackground->isChecked());
}

// ---- Labels

void TDesignFrame::SelectLabelNode(int index) {
  // An index outside the label nodes is ignored, and the current node stays as it was.
  if (index < 0 || index >= static_cast<int>(label_items_.size())) return;
  label_node_ = index;
  // Setting the current item from code emits no tree signals; the earlier blocking state is
  // restored rather than simply cleared.
  const bool blocked = twLabels->blockSignals(true);
  twLabels->setCurrentItem(label_items_[static_cast<std::size_t>(index)]);
  twLabels->blockSignals(blocked);
  ShowLabelStyle();
}

void TDesignFrame::ShowLabelStyle() {
  const LabelNode& node = LabelNodes()[static_cast<std::size_t>(label_node_)];
  // A node with a negative record has no style of its own, so the style panel is hidden.
  if (!quiz_ || node.record < 0) {
    pLabels->hide();
    return;
  }
  // While set, control changes made below do not reach StoreLabelStyle.
  label_loading_ = true;
  // The node holds a member pointer, and .* picks that font inside the design record;
  // node.background works the same way and is null for nodes without a background.
  const TQDesignFont& f = quiz_->Design.*node.font;
  cbLabelSize->setCurrentText(QString::number(f.Size));
  SetColor(clbLabelColor, RgbToBgr(f.Color));
  ckLabelBold->setChecked(f.Bold);
  ckLabelItalic->setChecked(f.Italic);
  ckLabelDropShadow->setChecked(f.DropShadow);
  ckLabelGlow->setChecked(f.Glow);
  SetColor(clbLabelGlowColor, RgbToBgr(f.GlowColor));
  ckLabelGlow->setVisible(node.glow);
  if (node.background) {
    const TQDesignBackground& b = quiz_->Design.*node.background;
    ckLabelBackground->setChecked(b.Enable);
    SetColor(clbLabelBorderColor, RgbToBgr(b.BorderColor));
    tkbLabelBorderWidth->setValue(b.BorderWidth);
    SetColor(clbLabelFillColor1, RgbToBgr(b.FillColor1));
    SetColor(clbLabelFillColor2, RgbToBgr(b.FillColor2));
  }
  // The whole background group is hidden for nodes that have no background record.
  ckLabelBackground->parentWidget()->setVisible(node.background != nullptr);
  pLabels->show();
  // Set after the panel is shown, so the glow colour appears only when the node supports glow and
  // glow is on.
  clbLabelGlowColor->setVisible(node.glow && f.Glow);
  pLabelBackground->setVisible(ckLabelBackground->isChecked());
  label_loading_ = false;
}

void TDesignFrame::StoreLabelStyle() {
  if (loading_ || label_loading_ || !quiz_) return;
  const LabelNode& node = LabelNodes()[static_cast<std::size_t>(label_node_)];
  if (node.record < 0) return;
  // Writes through the same member pointer that ShowLabelStyle read, so the edit lands in the
  // node's own font.
  TQDesignFont& f = quiz_->Design.*node.font;
  f.Size = SafeStrToInt(cbLabelSize->currentText().toStdString(), 10);
  f.Color = BgrToRgb(clbLabelColor->SelectedColor());
  f.Bold = ckLabelBold->isChecked();
  f.Italic = ckLabelItalic->isChecked();
  f.DropShadow = ckLabelDropShadow->isChecked();
  f.Glow = ckLabelGlow->isChecked();
  f.GlowColor = BgrToRgb(clbLabelGlowColor->SelectedColor());
  // The background fields are written only for nodes that have a background record.
  if (node.background) {
    TQDesignBackground& b = quiz_->Design.*node.background;
    b.Enable = ckLabelBackground->isChecked();
    b.BorderColor = BgrToRgb(clbLabelBorderColor->SelectedColor());
    b.BorderWidth = tkbLabelBorderWidth->value();
    b.FillColor1 = BgrToRgb(clbLabelFillColor1->SelectedColor());
    b.FillColor2 = BgrToRgb(clbLabelFillColor2->SelectedColor());
  }
  StoreDesign();
  UpdatePageLogic();
}

// ---- Buttons

void TDesignFrame::ShowButtonStyle() {
  if (!quiz_) return;
  // A button_record_ of 0 edits the top button; any other value edits the navigation button.
  const TQDesignButton& r = button_record_ == 0 ? quiz_->Design.TopButton : quiz_->Design.NavigationButton;
  const bool was = label_loading_;
  // The label guard also covers the button controls; its earlier value is restored, not cleared.
  label_loading_ = true;
  cbButtonFontSize->setCurrentText(QString::number(r.FontSize));
  SetColor(clbButtonFontColor, RgbToBgr(r.FontColor));
  ckButtonBold->setChecked(r.FontBold);
  SetColor(clbButtonBorderColor1, RgbToBgr(r.BorderColor1));
  SetColor(clbButtonBorderColor2, RgbToBgr(r.BorderColor2));
  const std::uint32_t fills[4] = {r.FillColor1, r.FillColor2, r.FillColor3, r.FillColor4};
  for (int i = 0; i < 4; ++i) SetColor(clbButtonFill[i], RgbToBgr(fills[i]));
  // The quick-fill button shows the fourth fill colour.
  SetColor(clbVistaStyle, RgbToBgr(r.FillColor4));
  label_loading_ = was;
}

void TDesignFrame::StoreButtonStyle() {
  if (loading_ || label_loading_ || !quiz_) return;
  // Works on a copy and writes it back at once, so fields with no control here keep their stored
  // values.
  TQDesignButton r = button_record_ == 0 ? quiz_->Design.TopButton : quiz_->Design.NavigationButton;
  r.FontSize = SafeStrToInt(cbButtonFontSize->currentText().toStdString(), 10);
  r.FontColor = BgrToRgb(clbButtonFontColor->SelectedColor());
  r.FontBold = ckButtonBold->isChecked();
  r.BorderColor1 = BgrToRgb(clbButtonBorderColor1->SelectedColor());
  r.BorderColor2 = BgrToRgb(clbButtonBorderColor2->SelectedColor());
  r.FillColor1 = BgrToRgb(clbButtonFill[0]->SelectedColor());
  r.FillColor2 = BgrToRgb(clbButtonFill[1]->SelectedColor());
  r.FillColor3 = BgrToRgb(clbButtonFill[2]->SelectedColor());
  r.FillColor4 = BgrToRgb(clbButtonFill[3]->SelectedColor());
  (button_record_ == 0 ? quiz_->Design.TopButton : quiz_->Design.NavigationButton) = r;
  StoreDesign();
}

void TDesignFrame::ChooseButtonFillColor(std::uint32_t bgr) {
  if (!quiz_) return;
  SetColor(clbVistaStyle, bgr);
  // A fresh record is filled by ApplyQuickFillColor from the one colour. Only border colour 1 and
  // the four fills are copied into the controls, and StoreButtonStyle then writes the controls
  // into the current record.
  TQDesignButton r;
  ApplyQuickFillColor(r, BgrToRgb(bgr));
  SetColor(clbButtonBorderColor1, RgbToBgr(r.BorderColor1));
  const std::uint32_t fills[4] = {r.FillColor1, r.FillColor2, r.FillColor3, r.FillColor4};
  for (int i = 0; i < 4; ++i) SetColor(clbButtonFill[i], RgbToBgr(fills[i]));
  StoreButtonStyle();
}

// ---- Glyph style pages

void TDesignFrame::FillStylePage(bool radio) {
  QWidget* page = radio ? pRadioStyles : pCheckStyles;
  std::vector<QRadioButton*>& buttons = radio ? RadioStyles : CheckStyles;
  // The earlier buttons are deleted each time the page is filled, so repeated fills do not stack
  // them.
  for (QRadioButton* b : buttons) delete b;
  buttons.clear();
  const std::string folder = radio ? AppFolders().RadioButtonsFolder : AppFolders().CheckBoxesFolder;
  const std::vector<std::string> names = ListCheckedImageStyles(folder, ListMode::kFiles, ".png", true);
  const std::string& stored = radio ? quiz_->Design.RadioButtonStyle : quiz_->Design.CheckBoxStyle;
  // Row height comes from a temporary radio button's size hint.
  const int height = QRadioButton(QStringLiteral("X")).sizeHint().height();
  const int page_height = std::max(page->height(), NotebookQuestionsDesign->height());
  const std::vector<StylePoint> points =
      StyleButtonPositions(static_cast<int>(names.size()), height, std::max(page_height, 150));
  for (std::size_t i = 0; i < names.size(); ++i) {
    auto* b = new QRadioButton(QtFromAnsi(names[i]), page);
    b->setGeometry(points[i].x, points[i].y, 100, height);
    // The button matching the stored style, as compared by SameName, starts checked.
    b->setChecked(SameName(names[i], stored));
    b->show();
    const QString caption = b->text();
    // The caption is captured by value, so the handler still has it after the loop.
    connect(b, &QRadioButton::clicked, this, [this, radio, caption] { StyleClicked(radio, caption); });
    buttons.push_back(b);
  }
}

void TDesignFrame::StyleClicked(bool radio, const QString& name) {
  if (loading_ || !quiz_) return;
  (radio ? quiz_->Design.RadioButtonStyle : quiz_->Design.CheckBoxStyle) = AnsiFromQt(name);
  StoreDesign();
}

// ---- Patterns, textures and the quiz's own pictures

void TDesignFrame::FillPatternLists() {
  auto fill = [](QComboBox* box, const std::string& folder) {
    // Signals are blocked so refilling does not fire PatternChosen.
    const bool blocked = box->blockSignals(true);
    box->clear();
    for (const std::string& n : ListFolderNames(folder, ListMode::kFiles, ".jpg", true)) box->addItem(QtFromAnsi(n));
    // "Custom" is always the last entry; UpdatePageLogic and PatternChosen rely on that.
    box->addItem(QStringLiteral("Custom"));
    // No entry is current after a refill; the selection is left to whatever loads next.
    box->setCurrentIndex(-1);
    box->blockSignals(blocked);
  };
  fill(cbBackgroundPattern, AppFolders().PatternsFolder);
  fill(cbBackgroundTexture, AppFolders().TexturesFolder);
  fill(cbPanelPattern, AppFolders().PatternsFolder);
  fill(cbPanelTexture, AppFolders().TexturesFolder);
}

void TDesignFrame::PatternChosen(QComboBox* box, bool slide, bool texture) {
  if (loading_ || !quiz_) return;
  Changed(true);
  // Any entry except the last needs no picture of its own.
  if (box->currentIndex() != box->count() - 1) return;
  const bool has = slide ? (texture ? quiz_->HasPanelTexture() : quiz_->HasPanelPattern())
                         : (texture ? quiz_->HasBackgroundTexture() : quiz_->HasBackgroundPattern());
  // The browse dialog opens only when the quiz has no picture for that slot yet; an existing one
  // is reused. For example, choosing Custom for a background texture when none is stored opens the
  // dialog.
  if (!has) BrowsePicture(slide, texture);
}

void TDesignFrame::BrowsePicture(bool slide, bool texture) {
  if (!quiz_) return;
  const QString file = host_.OpenFileName(window(), tr("Open"), QString(), kImageFilter);
  if (file.isEmpty()) return;
  QImageReader reader(file);
  // Applies orientation metadata stored in the image, so the picture is saved the right way up.
  reader.setAutoTransform(true);
  const QImage image = reader.read();
  if (image.isNull()) {
    host_.ShowMsg(TMsgForm::kError, tr("Cannot open picture."), file);
    return;
  }
  std::string& field = slide ? (texture ? quiz_->Design.Slide.TextureFile : quiz_->Design.Slide.PatternFile)
                             : (texture ? quiz_->Design.Player.TextureFile : quiz_->Design.Player.PatternFile);
  // The field is marked Custom and the earlier picture removed before the new one is written under
  // the quiz's own file name. The picture is always saved as JPEG, whatever its source format.
  field = "Custom";
  if (slide) {
    texture ? quiz_->DeletePanelTexture() : quiz_->DeletePanelPattern();
  } else {
    texture ? quiz_->DeleteBackgroundTexture() : quiz_->DeleteBackgroundPattern();
  }
  const std::filesystem::path target =
      slide ? (texture ? quiz_->GetPanelTextureFileName() : quiz_->GetPanelPatternFileName())
            : (texture ? quiz_->GetBackgroundTextureFileName() : quiz_->GetBackgroundPatternFileName());
  if (!SaveBitmapAsJpeg(BitmapFromImage(image), target.string())) {
    host_.ShowMsg(TMsgForm::kError, tr("Cannot save picture."), QtFromUtf8(target.string()));
    return;
  }
  // A new picture needs a full rebuild of the preview, so the must-refresh button is shown.
  ShowNeedRefresh();
  StoreDesign();
  UpdatePageLogic();
}

// ---- Styles menu and presets

void TDesignFrame::RebuildStylesMenu() {
  ppmDesign->clear();
  const auto names =
      DesignPresetMenuNames(ListFolderNames(AppFolders().DesignFolder, ListMode::kFiles, ".zvdesign", true));
  for (const std::string& n : names) {
    QAction* a = ppmDesign->addAction(QtFromAnsi(n));
    // The data tag tells DesignPresetClick which kind of action was triggered; a preset's file
    // name comes from its text.
    a->setData(QStringLiteral("preset"));
  }
  ppmDesign->addSeparator();
  ppmDesign->addAction(tr("Restore"))->setData(QStringLiteral("restore"));
  ppmDesign->addAction(tr("Set as default"))->setData(QStringLiteral("default"));
  ppmDesign->addSeparator();
  ppmDesign->addAction(tr("Open"))->setData(QStringLiteral("open"));
  ppmDesign->addAction(tr("Save As"))->setData(QStringLiteral("saveas"));
}

void TDesignFrame::DesignPresetClick(QAction* action) {
  if (!quiz_) return;
  const QString kind = action->data().toString();
  // An Error from any branch is reported by the handler below.
  try {
    if (kind == u"preset") {
      // Strips '&', the mnemonic marker that can appear in action text, so the name matches the
      // file.
      const QString name = action->text().remove(u'&');
      // A ShowMsg result of 1 is taken as consent.
      if (host_.ShowMsg(TMsgForm::kQuestion, tr("Do you want to load settings from \"%1\" ?").arg(name), QString()) ==
          1) {
        LoadPreset(QtFromUtf8(ResolveDataPath(AppFolders().DesignFolder + AnsiFromQt(name) + ".zvdesign")));
      }
    } else if (kind == u"restore") {
      if (host_.ShowMsg(TMsgForm::kQuestion, tr("Do you want to restore the default settings ?"), QString()) == 1) {
        LoadPreset(QtFromUtf8(ResolveDataPath(AppFolders().DesignFolder + "default.zvdesign")));
      }
    } else if (kind == u"default") {
      if (host_.ShowMsg(TMsgForm::kQuestion, tr("Do you want to set these settings as default ?"), QString()) == 1) {
        SavePreset(QtFromUtf8(DefaultDesignPresetTarget()));
      }
    } else if (kind == u"open") {
      const QString file =
          host_.OpenFileName(window(), tr("Open"), QtFromUtf8(AppFolders().DesignFolder), kPresetFilter);
      if (!file.isEmpty()) LoadPreset(file);
    } else if (kind == u"saveas") {
      const QString file = host_.SaveFileName(window(), tr("Save As"), QtFromUtf8(UserDesignFolder()), kPresetFilter);
      // DesignPresetFileName builds the final name from the chosen path before saving.
      if (!file.isEmpty()) SavePreset(QtFromUtf8(DesignPresetFileName(Utf8FromQt(file))));
    }
  } catch (const Error& e) {
    host_.ShowMsg(TMsgForm::kError, tr("Cannot save the design settings."), QtFromUtf8(e.what()));
  }
}

void TDesignFrame::LoadPreset(const QString& file) {
  if (!quiz_) return;
  // Repaints first so the window is drawn before the file is read.
  repaint();
  try {
    const std::string bytes = ReadFileBytes(file.toStdString());
    pugi::xml_document doc;
    // With parse_eol off, line endings inside values stay exactly as in the file.
    if (doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default & ~pugi::parse_eol)) {
      // The first element under the root is the design node; comments or text before it are
      // skipped. A file that fails to parse changes nothing.
      pugi::xml_node first = doc.document_element().first_child();
      while (first && first.type() != pugi::node_element) first = first.next_sibling();
      if (first) quiz_->ReadDesignXml(first);
    }
  } catch (const Error&) {
    // A preset that cannot be read, or holds a value that is not a number, leaves what was read.
  }
  const bool was = loading_;
  loading_ = true;
  LoadDesignControls();
  loading_ = was;
  quiz_->SetModified(true);
  // Refresh rebuilds the movie with the loaded design.
  Refresh();
  // Hidden here as well, because Refresh returns before hiding it when the build fails.
  btNeedRefresh->hide();
}

bool TDesignFrame::SavePreset(const QString& file) {
  if (!quiz_) return false;
  try {
    SaveDesignPreset(file.toStdString(), quiz_->Design, quiz_->GetDesignPictures());
    return true;
  } catch (const Error& e) {
    host_.ShowMsg(TMsgForm::kError, tr("Cannot save the design settings."), QtFromUtf8(e.what()));
    return false;
  }
}

// ---- Preview, tabs and picking

void TDesignFrame::Refresh() {
  if (!quiz_) return;
  // The window is repainted before the long build so it does not look frozen.
  window()->repaint();
  const bool all = btViewAllQuestions->Down();
  std::string movie;
  try {
    // The job runs while the wait form shows; movie is captured by reference and filled there.
    host_.RunWithWait(tr("Building..."), [&] { movie = host_.BuildDesignMovie(*quiz_, all); });
  } catch (const std::exception& e) {
    host_.ShowMsg(TMsgForm::kError, tr("Cannot preview quiz."), QtFromUtf8(e.what()));
    return;
  }
  // The movie was built with the current design; nothing more needs to be sent.
  design_timer_.stop();
  preview_->LoadMovie(QtFromUtf8(movie), quiz_->Settings.Width, quiz_->Settings.Height);
  // previewoneq is "0" when all questions are shown and "1" for one question.
  preview_->SetVariable(QStringLiteral("previewoneq"), all ? QStringLiteral("0") : QStringLiteral("1"));
  preview_all_ = all;
  btNeedRefresh->hide();
}

void TDesignFrame::BuildDesignTabs(const std::string& element) {
  // The page of the current tab is remembered; with no valid tab, as on the first call,
  // kPageLayout is used.
  const int index = TabSetQuestionsDesign->TabIndex();
  const int page =
      index >= 0 && index < static_cast<int>(tabs_.size()) ? tabs_[static_cast<std::size_t>(index)].page : kPageLayout;
  tabs_ = DesignTabsFor(element);
  QStringList captions;
  for (const DesignTab& t : tabs_) captions << QtFromUtf8(t.caption);
  TabSetQuestionsDesign->SetTabs(captions);
  if (element == "intro") SelectLabelNode(IntroductionLabelNode());
  // DesignTabToSelect picks a tab among the new ones, given the remembered page, so switching
  // elements can keep the same settings page.
  SelectTab(DesignTabToSelect(tabs_, page));
}

void TDesignFrame::SelectTab(int index) {
  // An index outside the current tabs is ignored.
  if (index < 0 || index >= static_cast<int>(tabs_.size())) return;
  TabSetQuestionsDesign->SetTabIndex(index);
  NotebookQuestionsDesign->setCurrentIndex(tabs_[static_cast<std::size_t>(index)].page);
}

void TDesignFrame::ShowSettings(bool show) {
  pages_holder_->setVisible(show);
  btQuestionsDesignMinimize->setVisible(show);
  btQuestionsDesignMaximize->setVisible(!show);
}

// Picking in the preview follows the Select button's down state.
void TDesignFrame::SelectClicked() { preview_->SetPicking(btSelect->Down()); }

void TDesignFrame::EndPicking() {
  // Puts the button up and passes that state to the preview, ending picking there too.
  btSelect->SetDown(false);
  SelectClicked();
}

void TDesignFrame::ResetWorkspace() {
  btAdvancedFillOptions->SetDown(false);
  pAdvancedFillOptions->hide();
  BuildDesignTabs("");
  // The button is down, but preview_all_ stays false until the next Refresh builds a movie with
  // all questions.
  btViewAllQuestions->SetDown(true);
  preview_all_ = false;
  preview_->CreatePlayer();
}

void TDesignFrame::FinishListEntered(QListWidget* list) {
  // Only the entered finish list keeps a selection; the others lose both their selection and their
  // current row.
  for (QListWidget* other : {cklStatus, cklFeedbackCategories, cklButtons}) {
    if (other == list) continue;
    other->clearSelection();
    other->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
  }
  const int row = list == cklButtons ? cklButtons->currentRow() : -1;
  // The first buttons row shows options page 1, the second row shows page 2, and any other case
  // shows page 0, including when a list other than the buttons list is entered.
  pFinishOptions->setCurrentIndex(row == 0 ? 1 : row == 1 ? 2 : 0);
}

}  // namespace zv
