/*
 * Edits the global AppearanceScheme live while the dialog is open. The constructor copies the
 * scheme, builds and connects the controls, and restores the last chosen item. LoadControls and
 * ShowElement copy the scheme into the controls for the current item and side; ApplyControls
 * writes the controls back and Reapply relayouts the quiz outline. The loading_ flag keeps
 * controls set from code from being written back. Execute runs the dialog modally, then Finish
 * either saves the scheme to the registry or restores the copy, and stores the current row in
 * last_element_, which the constructor selects next time.
 */
#include "workspace/appearance_form.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "document/environment/help_topic.h"
#include "document/model/quiz.h"
#include "document/outline/outline_editor.h"
#include "platform/registry.h"
#include "platform/text_codec.h"
#include "widgets/qt_text.h"
#include "workspace/qt_outline_painter.h"

namespace zv {

const std::array<std::uint32_t, 16> TAppearanceForm::kBasicColors = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x804000, 0x800080, 0x808040, 0xC0C0C0,
    0x808080, 0x0000FF, 0x00FF80, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

namespace {

// Ids 0 to 15 index kBasicColors directly, so these two follow them; ApplyControls maps the
// transparent id, or no checked button (-1), to kColorNone.
constexpr int kCustomId = 16;
constexpr int kTransparentId = 17;

// A 16 x 16 swatch with a grey frame; "none" is white with a red diagonal.
QIcon Swatch(std::uint32_t color) {
  QPixmap pixmap(16, 16);
  QPainter p(&pixmap);
  p.fillRect(pixmap.rect(), color == kColorNone ? QColor(Qt::white) : ToQColor(color));
  if (color == kColorNone) {
    p.setPen(Qt::red);
    // The red diagonal runs from the bottom-left to the top-right corner.
    p.drawLine(0, 15, 15, 0);
  }
  p.setPen(ToQColor(0x7F7F7F));
  p.drawRect(0, 0, 15, 15);
  return QIcon(pixmap);
}

QToolButton* ColorButton(QWidget* parent, std::uint32_t color) {
  auto* b = new QToolButton(parent);
  b->setFixedSize(25, 25);
  b->setAutoRaise(true);
  // Checkable so the exclusive group can show which swatch is selected.
  b->setCheckable(true);
  b->setIcon(Swatch(color));
  return b;
}

}  // namespace

// copy_ holds the scheme as it was on opening, for Finish to restore on Cancel.
TAppearanceForm::TAppearanceForm(TQuiz* quiz, QWidget* parent) : QDialog(parent), quiz_(quiz), copy_(AppearanceScheme) {
  setWindowTitle(tr(" Appearance"));
  setFixedSize(315, 328);
  auto* root = new QVBoxLayout(this);

  auto* font_row = new QHBoxLayout;
  font_row->addWidget(new QLabel(tr("Font "), this));
  cbFontName = new QComboBox(this);
  // The scheme stores the font name in the code page: a family whose name it cannot hold is not offered.
  for (const QString& family : QFontDatabase::families()) {
    // A family is listed only when LettersOutside finds no character outside the system code page.
    if (LettersOutside(family.toStdString(), SystemCodePage()).empty()) cbFontName->addItem(family);
  }
  font_row->addWidget(cbFontName, 1);
  font_row->addWidget(new QLabel(tr("Size"), this));
  cbFontSize = new QComboBox(this);
  for (int size : {8, 9, 10, 11, 12, 14}) cbFontSize->addItem(QString::number(size));
  font_row->addWidget(cbFontSize);
  root->addLayout(font_row);

  auto* middle = new QHBoxLayout;
  auto* items = new QVBoxLayout;
  items->addWidget(new QLabel(tr("Item"), this));
  lstElement = new QListWidget(this);
  // The row index is passed as the element to ElementHasBackground, ElementColor and ElementStyle,
  // so the order of these names decides which scheme entry each row edits.
  for (const char* name : {"Scenario", "Question", "Answer", "Current item", "Current question", "Delimiter",
                           "Odd question", "Even question", "Points and Type"}) {
    lstElement->addItem(tr(name));
  }
  items->addWidget(lstElement);
  middle->addLayout(items, 1);

  auto* color_box = new QGroupBox(tr("Color"), this);
  auto* color_layout = new QVBoxLayout(color_box);
  auto* fg_bg = new QHBoxLayout;
  btFG = new QToolButton(color_box);
  btFG->setText(tr("FG"));
  btFG->setCheckable(true);
  btFG->setChecked(true);
  btBG = new QToolButton(color_box);
  btBG->setText(tr("BG"));
  btBG->setCheckable(true);
  auto* side = new QButtonGroup(this);
  side->addButton(btFG);
  side->addButton(btBG);
  fg_bg->addWidget(btFG);
  fg_bg->addWidget(btBG);
  fg_bg->addStretch();
  color_layout->addLayout(fg_bg);

  pBasicColors = new QWidget(color_box);
  auto* grid = new QGridLayout(pBasicColors);
  grid->setContentsMargins(8, 2, 0, 0);
  grid->setSpacing(0);
  colors_ = new QButtonGroup(this);
  colors_->setExclusive(true);
  for (int i = 0; i < 16; ++i) {
    btBasic[i] = ColorButton(pBasicColors, kBasicColors[i]);
    colors_->addButton(btBasic[i], i);
    // A 4 x 4 grid filled row by row: swatch 6 lands in row 1, column 2.
    grid->addWidget(btBasic[i], i / 4, i % 4);
  }
  color_layout->addWidget(pBasicColors);
  btTransparent = new QToolButton(color_box);
  btTransparent->setText(tr("Transparent"));
  btTransparent->setCheckable(true);
  colors_->addButton(btTransparent, kTransparentId);
  btCustomDialog = new QToolButton(color_box);
  btCustomDialog->setText(tr("Custom ..."));
  btCustom = ColorButton(color_box, 0);
  colors_->addButton(btCustom, kCustomId);
  auto* extra = new QHBoxLayout;
  extra->addWidget(btTransparent);
  extra->addWidget(btCustomDialog);
  extra->addWidget(btCustom);
  color_layout->addLayout(extra);
  middle->addWidget(color_box);
  root->addLayout(middle, 1);

  auto* style_row = new QHBoxLayout;
  btBold = new QToolButton(this);
  btBold->setText(tr("B"));
  btBold->setCheckable(true);
  btItalic = new QToolButton(this);
  btItalic->setText(tr("I"));
  btItalic->setCheckable(true);
  style_row->addWidget(btBold);
  style_row->addWidget(btItalic);
  style_row->addStretch();
  root->addLayout(style_row);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
  QPushButton* reset = buttons->addButton(tr("Reset"), QDialogButtonBox::ResetRole);
  root->addWidget(buttons);

  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(buttons, &QDialogButtonBox::helpRequested, this, [] { ShowHelpTopic("appearance.html"); });
  connect(reset, &QPushButton::clicked, this, [this] { Reset(); });
  connect(lstElement, &QListWidget::currentRowChanged, this, [this](int) { ShowElement(); });
  connect(btFG, &QToolButton::clicked, this, [this] { ShowElement(); });
  connect(btBG, &QToolButton::clicked, this, [this] { ShowElement(); });
  // idClicked fires only for user clicks, so SelectColor's setChecked calls never write a colour
  // back.
  connect(colors_, &QButtonGroup::idClicked, this, [this](int) { ApplyControls(); });
  connect(btBold, &QToolButton::clicked, this, [this] { ApplyControls(); });
  connect(btItalic, &QToolButton::clicked, this, [this] { ApplyControls(); });
  connect(btCustomDialog, &QToolButton::clicked, this, [this] {
    const QColor chosen = QColorDialog::getColor(ToQColor(custom_color_), this);
    if (!chosen.isValid()) return;
    // Red goes into the low byte: (0x12, 0x34, 0x56) becomes 0x563412.
    custom_color_ = static_cast<std::uint32_t>(chosen.red()) | (static_cast<std::uint32_t>(chosen.green()) << 8) |
                    (static_cast<std::uint32_t>(chosen.blue()) << 16);
    btCustom->setIcon(Swatch(custom_color_));
    btCustom->show();
    // setChecked emits no idClicked, so the new colour is applied here by hand.
    btCustom->setChecked(true);
    ApplyControls();
  });
  // These fire during LoadControls as well; FontChanged ignores them while loading_ is set.
  connect(cbFontName, &QComboBox::currentTextChanged, this, [this] { FontChanged(); });
  connect(cbFontSize, &QComboBox::currentTextChanged, this, [this] { FontChanged(); });

  loading_ = true;
  // The remembered row is selected first, so LoadControls below shows that item.
  lstElement->setCurrentRow(last_element_);
  loading_ = false;
  LoadControls();
}

void TAppearanceForm::LoadControls() {
  loading_ = true;
  const QString name = QtFromAnsi(AppearanceScheme.FontName);
  // A name the list lacks, because it was filtered out or is not installed, is added so the box
  // shows it instead of another family.
  if (cbFontName->findText(name) < 0) cbFontName->addItem(name);
  cbFontName->setCurrentText(name);
  const int size_index = cbFontSize->findText(QString::number(AppearanceScheme.FontSize));
  // A size not offered falls back to the first entry, 8; the scheme itself changes only on the
  // next ApplyControls.
  cbFontSize->setCurrentIndex(size_index >= 0 ? size_index : 0);
  loading_ = false;
  ShowElement();
}

void TAppearanceForm::ShowElement() {
  // With no current row (-1), the first item is shown.
  const int element = std::max(lstElement->currentRow(), 0);
  const bool two = ElementHasBackground(element);
  // An item without a background can only be edited on its foreground, so FG is forced.
  if (!two) btFG->setChecked(true);
  btBG->setVisible(two);
  btTransparent->setVisible(ElementAllowsNone(element));
  std::uint8_t* style = ElementStyle(AppearanceScheme, element);
  btBold->setVisible(style != nullptr);
  btItalic->setVisible(style != nullptr);
  if (style) {
    // Bit 1 of the style byte is bold and bit 2 italic; items without a style byte hide both
    // buttons.
    btBold->setChecked(*style & 1);
    btItalic->setChecked(*style & 2);
  }
  SelectColor(ElementColor(AppearanceScheme, element, two && btBG->isChecked()));
}

void TAppearanceForm::SelectColor(std::uint32_t color) {
  // The custom swatch shows only for a colour outside the 16 basic ones.
  btCustom->hide();
  if (color == kColorNone) {
    btTransparent->setChecked(true);
    return;
  }
  for (int i = 0; i < 16; ++i) {
    if (kBasicColors[i] == color) {
      btBasic[i]->setChecked(true);
      return;
    }
  }
  custom_color_ = color;
  btCustom->setIcon(Swatch(color));
  btCustom->show();
  btCustom->setChecked(true);
}

void TAppearanceForm::ApplyControls() {
  if (loading_) return;
  TAppearanceScheme& s = AppearanceScheme;
  s.FontName = AnsiFromQt(cbFontName->currentText());
  // The size box holds whole numbers only, so toInt reads its text directly.
  s.FontSize = cbFontSize->currentText().toInt();
  const int element = std::max(lstElement->currentRow(), 0);
  const int id = colors_->checkedId();
  std::uint32_t color = kColorNone;
  if (id >= 0 && id < 16) color = kBasicColors[id];
  if (id == kCustomId) color = custom_color_;
  // ElementColor returns a reference into the scheme, written here; the background is chosen only
  // if the item has one and BG is checked.
  ElementColor(s, element, ElementHasBackground(element) && btBG->isChecked()) = color;
  if (std::uint8_t* style = ElementStyle(s, element)) {
    *style = static_cast<std::uint8_t>((btBold->isChecked() ? 1 : 0) | (btItalic->isChecked() ? 2 : 0));
  }
  // Colour and style changes relayout without rebuilding the character metrics; FontChanged asks
  // for that rebuild itself.
  Reapply(false);
}

void TAppearanceForm::FontChanged() {
  if (loading_) return;
  ApplyControls();
  Reapply(true);
}

void TAppearanceForm::Reapply(bool metrics) {
  // The metrics are rebuilt before the relayout that follows.
  if (metrics) BuildSchemeCharMetrics();
  // Without a quiz there is no outline to relayout.
  if (quiz_) Outline(*quiz_).UpdateLayout();
}

void TAppearanceForm::Reset() {
  // The defaults take effect at once; Cancel still restores copy_ through Finish.
  SetDefaultAppearanceScheme();
  LoadControls();
  Reapply(false);
}

void TAppearanceForm::Finish(bool ok, Registry& registry) {
  if (ok) {
    SaveAppearanceScheme(registry);
  } else {
    AppearanceScheme = copy_;
    // The restored scheme may carry a different font, so the metrics are rebuilt too.
    Reapply(true);
  }
  last_element_ = std::max(lstElement->currentRow(), 0);
}

bool TAppearanceForm::Execute(TQuiz* quiz, Registry& registry, QWidget* parent) {
  TAppearanceForm form(quiz, parent);
  const bool ok = form.exec() == QDialog::Accepted;
  // Finish runs after exec but while the form is still alive, so it can still read the current
  // row.
  form.Finish(ok, registry);
  return ok;
}

}  // namespace zv
