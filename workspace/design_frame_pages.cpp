// The setting pages of the Design page: one builder per page, each control bound to its field.
//
// In this file, in order: the page and row builders; the binders that tie a colour button, check box,
// track bar or list to its design field; BuildPages, then one builder per page (layout,
// player, labels, buttons, effects, contents, slide, animations, style, word bank, match, order, finish).
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "document/model/quiz.h"
#include "document/text/text_helpers.h"
#include "widgets/design_page_host.h"
#include "widgets/new_notebook.h"
#include "widgets/qt_text.h"
#include "widgets/tool_btn.h"
#include "workspace/code_page_field.h"
#include "workspace/color_button_ex.h"
#include "workspace/design_frame.h"

namespace zv {

namespace {

// Makes a bare caption label, used for the captions that sit inside a row between two colour
// buttons.
QLabel* L(const QString& text) { return new QLabel(text); }

// Lays the widgets side by side in a horizontal layout with no margins, so the row lines up with
// the form it is added to. With `stretch`, a trailing stretch keeps the widgets packed at their
// size hints on the left; WithShown passes false so a slider's value label sits right after it.
QWidget* Row(std::initializer_list<QWidget*> widgets, bool stretch = true) {
  auto* w = new QWidget;
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  for (QWidget* c : widgets) l->addWidget(c);
  if (stretch) l->addStretch(1);
  return w;
}

// A page of columns, each a group box (or plain column when the caption is empty).
class PageBuilder {
 public:
  // The page's only layout is this one horizontal row. Each Column or Add appends to it, left to
  // right, in call order.
  explicit PageBuilder(QWidget* page) : page_(page), row_(new QHBoxLayout(page)) {
    row_->setContentsMargins(8, 6, 8, 6);
    row_->setSpacing(12);
  }
  // The trailing stretch keeps the columns packed to the left. It is added when the builder leaves
  // scope, and each Build*Page keeps its builder alive until it returns, so the stretch always
  // follows the last column.
  ~PageBuilder() { row_->addStretch(1); }
  QFormLayout* Column(const QString& caption = QString()) {
    QWidget* holder;
    // An empty caption gives a frameless column. Its form margins are cleared below so it starts
    // flush with the page edge, as a group box's contents would not.
    if (caption.isEmpty()) {
      holder = new QWidget;
    } else {
      holder = new QGroupBox(caption);
    }
    auto* form = new QFormLayout(holder);
    form->setLabelAlignment(Qt::AlignLeft);
    // Keeps sliders, combo boxes and line edits at their natural width instead of stretching
    // across a wide column.
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    if (caption.isEmpty()) form->setContentsMargins(0, 0, 0, 0);
    // Columns of different heights all start at the top of the page rather than being centred.
    row_->addWidget(holder, 0, Qt::AlignTop);
    return form;
  }
  void Add(QWidget* w) { row_->addWidget(w, 0, Qt::AlignTop); }

 private:
  QWidget* page_;
  QHBoxLayout* row_;
};

// The entry order is the stored fill type index, because BindIndex stores the position. Each fill
// stack below adds its pages as solid, gradient, wallpaper in this same order. Index 2, Wallpaper,
// is the one choice the fill boxes send as a change that needs a rebuild.
const QStringList kFillTypes = {QStringLiteral("Solid"), QStringLiteral("Gradient - Linear"),
                                QStringLiteral("Wallpaper")};

// Builds the numbers from `from` to `to` inclusive as text. For example, 8 and 18 give the eleven
// entries "8" through "18"; if `from` is greater than `to`, the list is empty.
QStringList SizeItems(int from, int to) {
  QStringList items;
  for (int i = from; i <= to; ++i) items << QString::number(i);
  return items;
}

// Builds a text-only TToolBtn. With `all_up` the button may be released so that it stands alone as
// an on/off toggle; Embed, More and Cascade are built this way.
TToolBtn* Latched(const QString& caption, QWidget* parent = nullptr, bool all_up = false) {
  auto* b = new TToolBtn(parent);
  b->SetCaption(caption);
  b->SetAllowAllUp(all_up);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  b->setText(caption);
  return b;
}

// A row of latched buttons that act as one group.
QWidget* ButtonGroup(const QStringList& captions, TToolBtn** out) {
  auto* w = new QWidget;
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(2);
  for (int i = 0; i < captions.size(); ++i) {
    out[i] = Latched(captions[i], w);
    l->addWidget(out[i]);
  }
  l->addStretch(1);
  return w;
}

}  // namespace

// The "zvColor" property keeps the last colour this button reported or was loaded with. It starts
// at the button's initial colour, so closing the drop-down before any choice is not a change.
TColorButtonEx* TDesignFrame::NewColorButton(const std::function<void()>& changed) {
  auto* b = new TColorButtonEx;
  b->setProperty("zvColor", QVariant::fromValue<quint32>(b->SelectedColor()));
  b->OnColorSelected = [b, changed] {
    // The drop-down reports every closing; only a different colour is a change.
    if (b->property("zvColor").value<quint32>() == b->SelectedColor()) return;
    // The colour is recorded before `changed` runs, so any report of the same colour that reaches
    // this handler afterwards is treated as no change.
    b->setProperty("zvColor", QVariant::fromValue<quint32>(b->SelectedColor()));
    changed();
  };
  return b;
}

namespace {
// Sets a colour from code, as loading does. zvColor is updated as well, so the next close of the
// drop-down on this same colour is not taken for the author's change.
void SetColor(TColorButtonEx* b, std::uint32_t bgr) {
  b->SetSelectedColor(bgr);
  b->setProperty("zvColor", QVariant::fromValue<quint32>(bgr));
}
}  // namespace

// Builds a colour button bound to one design field. Load passes the stored value through RgbToBgr
// into the button, and store writes BgrToRgb of the button's colour back, so the field keeps the
// form these two converters define.
TColorButtonEx* TDesignFrame::Color(DesignField<std::uint32_t> field, bool refresh) {
  TColorButtonEx* b = NewColorButton([this, refresh] { Changed(refresh); });
  // Both lambdas read quiz_ when they run, not when they are built. They therefore follow
  // whichever quiz is current, and they may only run while quiz_ is non-null.
  bindings_.push_back({[this, b, field] { SetColor(b, RgbToBgr(field.Of(quiz_->Design))); },
                       [this, b, field] { field.Of(quiz_->Design) = BgrToRgb(b->SelectedColor()); }});
  return b;
}

// Builds a check box bound to one design bool. `refresh` is passed on to OnChange unchanged.
QCheckBox* TDesignFrame::Check(const QString& caption, DesignField<bool> field, bool refresh) {
  auto* c = new QCheckBox(caption);
  bindings_.push_back({[this, c, field] { c->setChecked(field.Of(quiz_->Design)); },
                       [this, c, field] { field.Of(quiz_->Design) = c->isChecked(); }});
  OnChange(c, refresh);
  return c;
}

// Builds a slider with a label that shows its value plus `suffix`. The label is sized to fit
// "1600px" plus 4 px, the widest text the layout page produces, so it does not resize the row as
// the value grows.
QSlider* TDesignFrame::Track(int min, int max, const QString& suffix, QLabel** shown) {
  auto* s = new QSlider(Qt::Horizontal);
  s->setRange(min, max);
  s->setMinimumWidth(120);
  auto* label = new QLabel;
  label->setMinimumWidth(QFontMetrics(label->font()).horizontalAdvance(QStringLiteral("1600px")) + 4);
  connect(s, &QSlider::valueChanged, label, [label, suffix](int v) { label->setText(QString::number(v) + suffix); });
  // valueChanged fires only on later changes, so the starting value is written to the label here.
  label->setText(QString::number(s->value()) + suffix);
  // The label is kept on the slider itself so that WithShown can find it later, when the slider is
  // placed in its form.
  s->setProperty("zvShown", QVariant::fromValue<QObject*>(label));
  if (shown) *shown = label;
  return s;
}

// The cast selects the label overload. A bare nullptr also converts to a member pointer and so to
// DesignField, which would make the call ambiguous.
QSlider* TDesignFrame::Track(int min, int max, const QString& suffix, DesignField<std::int32_t> field, bool refresh) {
  QSlider* s = Track(min, max, suffix, static_cast<QLabel**>(nullptr));
  // QSlider clamps setValue to its range. A stored value outside min..max therefore loads as the
  // nearest bound, and the next store writes that clamped value back.
  bindings_.push_back({[this, s, field] { s->setValue(field.Of(quiz_->Design)); },
                       [this, s, field] { field.Of(quiz_->Design) = s->value(); }});
  OnChange(s, refresh);
  return s;
}

// A list whose position is the stored number; the caller says what a change refreshes.
template <class T>
void TDesignFrame::BindCodeIndex(QComboBox* box, DesignField<T> field) {
  bindings_.push_back({[this, box, field] { box->setCurrentIndex(static_cast<int>(field.Of(quiz_->Design))); },
                       [this, box, field] {
                         field.Of(quiz_->Design) =
                             static_cast<T>(static_cast<std::uint8_t>(std::max(0, box->currentIndex())));
                       }});
}

// The overloads let callers pass a bare member pointer or a brace pair. Template deduction alone
// cannot accept them, because it does not apply the conversion to DesignField<T>.
void TDesignFrame::BindIndex(QComboBox* box, DesignField<std::uint8_t> field) { BindCodeIndex(box, field); }
void TDesignFrame::BindIndex(QComboBox* box, DesignField<TDesignFillType> field) { BindCodeIndex(box, field); }
void TDesignFrame::BindIndex(QComboBox* box, DesignField<TSlideType> field) { BindCodeIndex(box, field); }

// A list of file names that stores the chosen entry's text; the stored name is found ignoring case.
// With `last_is_custom` the last entry stands for the author's own file and is stored as "Custom".
void TDesignFrame::BindFileList(QComboBox* box, DesignField<std::string> field, bool last_is_custom) {
  // The loop does not stop at the first match, so with duplicate entries differing only in case,
  // the last one wins. With no match at all the index stays -1 and the box shows blank.
  bindings_.push_back({[this, box, field] {
                         const QString stored = QtFromAnsi(field.Of(quiz_->Design));
                         int index = -1;
                         for (int i = 0; i < box->count(); ++i) {
                           if (box->itemText(i).compare(stored, Qt::CaseInsensitive) == 0) index = i;
                         }
                         box->setCurrentIndex(index);
                       },
                       [this, box, field, last_is_custom] {
                         // Nothing is written while no entry is selected. A stored name that the
                         // list lacks therefore survives a store unchanged.
                         if (box->currentIndex() < 0) return;
                         // For example, in a box of five entries with last_is_custom, index 4
                         // stores "Custom" and index 2 stores the text of entry 2 through
                         // AnsiFromQt. Without the flag the last entry stores its own text like
                         // the others.
                         field.Of(quiz_->Design) = last_is_custom && box->currentIndex() == box->count() - 1
                                                       ? std::string("Custom")
                                                       : AnsiFromQt(box->currentText());
                       }});
}

namespace {
// A track bar with the label that shows its position, side by side.
QWidget* WithShown(QSlider* s) {
  // Reads back the label that Track placed in the "zvShown" property. The row has no stretch, so
  // the label stays right beside its slider.
  return Row({s, qobject_cast<QLabel*>(s->property("zvShown").value<QObject*>())}, false);
}
}  // namespace

// The table is indexed by page number, and the notebook gets page i as its i-th widget, so the
// table order must follow the page constants. The style page indexes are built by BuildStylePage,
// and the other null entries get empty pages.
void TDesignFrame::BuildPages() {
  using Builder = QWidget* (TDesignFrame::*)();
  const Builder builders[kDesignPageCount] = {&TDesignFrame::BuildLayoutPage,
                                              &TDesignFrame::BuildPlayerPage,
                                              &TDesignFrame::BuildLabelsPage,
                                              &TDesignFrame::BuildButtonsPage,
                                              &TDesignFrame::BuildEffectsPage,
                                              &TDesignFrame::BuildTocPage,
                                              &TDesignFrame::BuildSlidePage,
                                              &TDesignFrame::BuildAnimationsPage,
                                              nullptr,
                                              nullptr,
                                              &TDesignFrame::BuildWordBankPage,
                                              &TDesignFrame::BuildMatchPage,
                                              &TDesignFrame::BuildOrderPage,
                                              nullptr,
                                              nullptr,
                                              &TDesignFrame::BuildFinishPage};
  for (int i = 0; i < kDesignPageCount; ++i) {
    QWidget* content = nullptr;
    if (i == kPageRadioStyle || i == kPageCheckStyle) {
      content = BuildStylePage(i == kPageRadioStyle);
    } else if (builders[i]) {
      content = (this->*builders[i])();
    } else {
      content = new QWidget;  // Fill in the Blank and Click Map have no settings
    }
    // Each page gets a name that carries its index, so it can be found by that name.
    content->setObjectName(QStringLiteral("DesignPage%1").arg(i));
    // A page wider than the window scrolls instead of pressing its controls over each other.
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    // The pages are added strictly in index order, so notebook widget i is always the scroll area
    // that holds page i.
    NotebookQuestionsDesign->addWidget(scroll);
  }
}

QWidget* TDesignFrame::BuildLayoutPage() {
  auto* page = new QWidget;
  PageBuilder b(page);
  QFormLayout* size = b.Column(tr("Size"));
  // Both sliders run from 200 to 1600 px. The starting values of 640 and 480 below hold only until
  // a quiz is loaded.
  tkWidth = Track(200, 1600, QStringLiteral("px"), &edWidth);
  tkHeight = Track(200, 1600, QStringLiteral("px"), &edHeight);
  tkWidth->setValue(640);
  tkHeight->setValue(480);
  size->addRow(tr("Width"), WithShown(tkWidth));
  size->addRow(tr("Height"), WithShown(tkHeight));
  // This binding writes the quiz's Settings rather than its Design. The 200..1600 slider range
  // fits the 16-bit fields.
  bindings_.push_back({[this] {
                         tkWidth->setValue(quiz_->Settings.Width);
                         tkHeight->setValue(quiz_->Settings.Height);
                       },
                       [this] {
                         quiz_->Settings.Width = static_cast<std::uint16_t>(tkWidth->value());
                         quiz_->Settings.Height = static_cast<std::uint16_t>(tkHeight->value());
                       }});
  // A size change is sent as one that needs the preview rebuilt.
  OnChange(tkWidth, true);
  OnChange(tkHeight, true);
  btPresetSize = new QToolButton;
  btPresetSize->setText(tr("Preset Size"));
  btPresetSize->setPopupMode(QToolButton::InstantPopup);
  auto* sizes = new QMenu(btPresetSize);
  for (const PresetSize& p : DesignPresetSizes()) {
    QAction* a = sizes->addAction(QString::fromLatin1(p.caption));
    // Each tag packs width * 1000 + height. For example, tag 800600 sets the width to 800 and the
    // height to 600. Setting the sliders here goes through their usual change handling, as
    // dragging them would.
    const int tag = p.tag;
    connect(a, &QAction::triggered, this, [this, tag] {
      tkWidth->setValue(tag / 1000);
      tkHeight->setValue(tag % 1000);
    });
  }
  btPresetSize->setMenu(sizes);
  btEditCaptions = new QToolButton;
  btEditCaptions->setText(tr("Edit Captions..."));
  connect(btEditCaptions, &QToolButton::clicked, this, [this] {
    if (!quiz_) return;
    // The editor gets Refresh as a callback. When it returns true, the need-refresh state is shown
    // instead of rebuilding at once.
    if (host_.EditCaptions(window(), *quiz_, [this] { Refresh(); })) ShowNeedRefresh();
  });
  size->addRow(Row({btPresetSize, btEditCaptions}));

  QFormLayout* general = b.Column(tr("Display"));
  cklGeneralLayout = new QListWidget;
  // Row i of the list is bound to flags[i], so this array and the captions below must keep the
  // same order and the same count of six.
  bool TQDesign::*const flags[] = {&TQDesign::DisplayTitle, &TQDesign::DisplayNumbering, &TQDesign::DisplayPoints,
                                   &TQDesign::DisplayScore, &TQDesign::DisplayAudio,     &TQDesign::DisplayInfo};
  const QStringList captions = {tr("Title"),        tr("Number"),     tr("Points"), tr("Cumulative Score"),
                                tr("Audio Button"), tr("Info Button")};
  for (const QString& c : captions) {
    auto* item = new QListWidgetItem(c, cklGeneralLayout);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  // The list is sized to fit exactly six rows plus a 6 px frame, so it never scrolls.
  cklGeneralLayout->setFixedSize(170, cklGeneralLayout->sizeHintForRow(0) * 6 + 6);
  for (int i = 0; i < 6; ++i) {
    bool TQDesign::*f = flags[i];
    bindings_.push_back(
        {[this, i, f] { cklGeneralLayout->item(i)->setCheckState(quiz_->Design.*f ? Qt::Checked : Qt::Unchecked); },
         [this, i, f] { quiz_->Design.*f = cklGeneralLayout->item(i)->checkState() == Qt::Checked; }});
  }
  connect(cklGeneralLayout, &QListWidget::itemChanged, this, [this] { Changed(false); });
  // Row 1 (Number) shows the numbering options at stack page 1, and row 5 (Info Button) shows the
  // e-mail and web fields at page 2. Every other row shows the empty page 0. The lambda reads
  // layout_options_ only when called, so it can be connected before the stack is built just below.
  connect(cklGeneralLayout, &QListWidget::currentRowChanged, this, [this](int row) {
    layout_options_->setCurrentIndex(row == 1 ? 1 : row == 5 ? 2 : 0);
  });
  layout_options_ = new QStackedWidget;
  layout_options_->addWidget(new QWidget);
  cbNumberingStyle = new QComboBox;
  // The entry position is the stored numbering style, from 0 for "4" to 3 for "Question 4 of 10".
  cbNumberingStyle->addItems({QStringLiteral("4"), tr("Question 4"), tr("4 of 10"), tr("Question 4 of 10")});
  BindIndex(cbNumberingStyle, &TQDesign::NumberingStyle);
  OnChange(cbNumberingStyle, false);
  auto* numbering = new QWidget;
  auto* nf = new QFormLayout(numbering);
  nf->addRow(tr("Numbering Style"), cbNumberingStyle);
  layout_options_->addWidget(numbering);
  edInfoEmail = new QLineEdit;
  edInfoWebSite = new QLineEdit;
  for (QLineEdit* e : {edInfoEmail, edInfoWebSite}) {
    // Both fields are cut at 75 characters. Each one reports a change with no rebuild.
    e->setMaxLength(75);
    e->setMinimumWidth(200);
    GuardCodePageField(e);
    OnChange(e, false);
  }
  // A single binding loads and stores both text fields, each converted through QtFromAnsi on load
  // and AnsiFromQt on store.
  bindings_.push_back({[this] {
                         edInfoEmail->setText(QtFromAnsi(quiz_->Design.InfoEmail));
                         edInfoWebSite->setText(QtFromAnsi(quiz_->Design.InfoWeb));
                       },
                       [this] {
                         quiz_->Design.InfoEmail = AnsiFromQt(edInfoEmail->text());
                         quiz_->Design.InfoWeb = AnsiFromQt(edInfoWebSite->text());
                       }});
  auto* info = new QWidget;
  auto* inf = new QFormLayout(info);
  inf->addRow(tr("EMail"), edInfoEmail);
  inf->addRow(tr("Web Site"), edInfoWebSite);
  layout_options_->addWidget(info);
  auto* options = new QWidget;
  auto* ol = new QHBoxLayout(options);
  ol->setContentsMargins(0, 0, 0, 0);
  ol->addWidget(cklGeneralLayout);
  ol->addWidget(layout_options_, 0, Qt::AlignTop);
  general->addRow(options);
  return page;
}

QWidget* TDesignFrame::BuildPlayerPage() {
  auto* page = new QWidget;
  PageBuilder b(page);
  QFormLayout* general = b.Column(tr("General"));
  clbBackgroundPage = Color(&TQDesign::PageColor);
  // This replaces the callback that Color installed but still calls it first, so the change check
  // and store run as before. The preview's background is then set as well, and that call runs even
  // when the inner callback found no change.
  clbBackgroundPage->OnColorSelected = [this, inner = clbBackgroundPage->OnColorSelected] {
    inner();
    // The preview's background follows at once.
    preview_->SetBackgroundColor(clbBackgroundPage->SelectedColor());
  };
  general->addRow(tr("Page Color"), clbBackgroundPage);
  cbBackgroundFontName = new QComboBox;
  cbBackgroundFontName->setEditable(false);
  // The list holds the installed font families.
  cbBackgroundFontName->addItems(QFontDatabase::families());
  cbBackgroundFontName->setMaximumWidth(180);
  // Without a minimum length the list shrinks to a few letters when the page is narrow.
  cbBackgroundFontName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cbBackgroundFontName->setMinimumContentsLength(14);
  btBackgroundFontEmbed = Latched(tr("Embed"), nullptr, true);
  bindings_.push_back({[this] {
                         const QString name = QString::fromStdString(quiz_->Design.FontName);
                         // A stored font that is not installed is inserted at the top of the list.
                         // It is then shown and stored back, rather than replaced by the first
                         // installed family.
                         if (cbBackgroundFontName->findText(name) < 0) cbBackgroundFontName->insertItem(0, name);
                         cbBackgroundFontName->setCurrentText(name);
                         btBackgroundFontEmbed->SetDown(quiz_->Design.EmbedFont);
                       },
                       [this] {
                         quiz_->Design.FontName = cbBackgroundFontName->currentText().toStdString();
                         quiz_->Design.EmbedFont = btBackgroundFontEmbed->Down();
                       }});
  // Changing the font or its embedding is sent as a change that needs the preview rebuilt.
  OnChange(cbBackgroundFontName, true);
  OnChange(btBackgroundFontEmbed, true);
  general->addRow(tr("Font"), Row({cbBackgroundFontName, btBackgroundFontEmbed}));
  ckBackgroundRoundedCorders = Check(tr("Use rounded corners"), &TQDesign::PlayerRoundedCorners);
  // The brace pair picks DesignField's fill constructor, which binds the DropShadow field of the
  // design's Player fill.
  ckBackgroundDropShadow = Check(tr("Drop Shadow"), {&TQDesign::Player, &TDesignFill::DropShadow});
  general->addRow(ckBackgroundRoundedCorders);
  general->addRow(ckBackgroundDropShadow);

  QFormLayout* border = b.Column(tr("Border"));
  ckBackgroundBorder = Check(tr("Border"), {&TQDesign::Player, &TDesignFill::EnableBorder});
  border->addRow(ckBackgroundBorder);
  pBackgroundBorder = new QWidget;
  auto* bf = new QFormLayout(pBackgroundBorder);
  bf->setContentsMargins(0, 0, 0, 0);
  clbBackgroundBorderColor = Color({&TQDesign::Player, &TDesignFill::BorderColor});
  // The border width runs from 1 to 10 px.
  tkbBackgroundBorderSize = Track(1, 10, QStringLiteral("px"), {&TQDesign::Player, &TDesignFill::BorderWidth});
  bf->addRow(tr("Border Color"), clbBackgroundBorderColor);
  bf->addRow(tr("Size"), WithShown(tkbBackgroundBorderSize));
  border->addRow(pBackgroundBorder);

  QFormLayout* fill = b.Column(tr("Background"));
  cbBackgroundFillType = new QComboBox;
  cbBackgroundFillType->addItems(kFillTypes);
  BindIndex(cbBackgroundFillType, {&TQDesign::Player, &TDesignFill::FillType});
  // The fill type is connected here rather than through OnChange, so that only a switch to
  // Wallpaper (index 2) asks for a rebuild.
  connect(cbBackgroundFillType, &QComboBox::currentIndexChanged, this, [this](int i) { Changed(i == 2); });
  fill->addRow(tr("Fill"), cbBackgroundFillType);
  pgcBackgroundFillType = new QStackedWidget;
  auto* solid = new QWidget;
  auto* sf = new QFormLayout(solid);
  clbBackgroundSolidColor = Color({&TQDesign::Player, &TDesignFill::SolidColor});
  sf->addRow(tr("Solid Color"), clbBackgroundSolidColor);
  auto* gradient = new QWidget;
  auto* gf = new QFormLayout(gradient);
  clbBackgroundGradientColor1 = Color({&TQDesign::Player, &TDesignFill::GradientColor1});
  clbBackgroundGradientColor2 = Color({&TQDesign::Player, &TDesignFill::GradientColor2});
  tkbBackgroundGradientAngle = Track(0, 360, QStringLiteral("º"), {&TQDesign::Player, &TDesignFill::GradientAngle});
  gf->addRow(tr("Color 1"), clbBackgroundGradientColor1);
  gf->addRow(tr("Color 2"), clbBackgroundGradientColor2);
  gf->addRow(tr("Angle"), WithShown(tkbBackgroundGradientAngle));
  auto* wallpaper = new QWidget;
  auto* wf = new QFormLayout(wallpaper);
  cbBackgroundPattern = new QComboBox;
  btBackgroundPatternBrowse = new QToolButton;
  btBackgroundPatternBrowse->setText(tr("Open"));
  wf->addRow(tr("Pattern"), Row({cbBackgroundPattern, btBackgroundPatternBrowse}));
  // The stack page order, solid then gradient then wallpaper, matches the kFillTypes indexes.
  for (QWidget* w : {solid, gradient, wallpaper}) {
    w->layout()->setContentsMargins(0, 0, 0, 0);
    pgcBackgroundFillType->addWidget(w);
  }
  fill->addRow(pgcBackgroundFillType);

  QFormLayout* texture = b.Column(tr("Texture"));
  // Switching the texture on or off is sent as a change that needs a rebuild.
  ckBackgroundTexture = Check(tr("Texture"), {&TQDesign::Player, &TDesignFill::EnableTexture}, true);
  texture->addRow(ckBackgroundTexture);
  pBackgroundTexture = new QWidget;
  auto* tf = new QFormLayout(pBackgroundTexture);
  tf->setContentsMargins(0, 0, 0, 0);
  cbBackgroundTexture = new QComboBox;
  btBackgroundTextureBrowse = new QToolButton;
  btBackgroundTextureBrowse->setText(tr("Open"));
  tkbBackgroundTextureAmount = Track(1, 100, QStringLiteral("%"), {&TQDesign::Player, &TDesignFill::TextureAmount});
  tf->addRow(Row({cbBackgroundTexture, btBackgroundTextureBrowse}));
  tf->addRow(tr("Amount"), WithShown(tkbBackgroundTextureAmount));
  texture->addRow(pBackgroundTexture);

  // Pattern and texture: "Custom" when the last entry is chosen, else the name.
  BindFileList(cbBackgroundPattern, {&TQDesign::Player, &TDesignFill::PatternFile}, true);
  BindFileList(cbBackgroundTexture, {&TQDesign::Player, &TDesignFill::TextureFile}, true);
  // activated fires only for a user's choice, not for setCurrentIndex, so loading the list does
  // not run PatternChosen.
  connect(cbBackgroundPattern, &QComboBox::activated, this,
          [this] { PatternChosen(cbBackgroundPattern, false, false); });
  connect(cbBackgroundTexture, &QComboBox::activated, this,
          [this] { PatternChosen(cbBackgroundTexture, false, true); });
  // The first argument, false, marks the player's fill; the second chooses pattern (false) or
  // texture (true).
  connect(btBackgroundPatternBrowse, &QToolButton::clicked, this, [this] { BrowsePicture(false, false); });
  connect(btBackgroundTextureBrowse, &QToolButton::clicked, this, [this] { BrowsePicture(false, true); });
  return page;
}

// The label style controls have no bindings. Each change calls StoreLabelStyle, and choosing a
// node in the tree calls ShowLabelStyle, both for the node held in label_node_.
QWidget* TDesignFrame::BuildLabelsPage() {
  auto* page = new QWidget;
  PageBuilder b(page);
  twLabels = new QTreeWidget;
  twLabels->setHeaderHidden(true);
  twLabels->setFixedWidth(190);
  twLabels->setStyleSheet(
      QStringLiteral("QTreeWidget { background: palette(button); } QTreeWidget::item:selected { background: #808080; "
                     "color: white; }"));
  std::vector<QTreeWidgetItem*> items;
  // A node's parent index must point at an earlier node, because `items` is indexed by it as nodes
  // are added. A negative parent makes a top-level item.
  for (const LabelNode& n : LabelNodes()) {
    QTreeWidgetItem* parent = n.parent >= 0 ? items[static_cast<std::size_t>(n.parent)] : nullptr;
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(twLabels);
    item->setText(0, QString::fromLatin1(n.caption.c_str()));
    items.push_back(item);
  }
  // label_items_[i] is the item for LabelNodes()[i]; the tree handler below looks up label_node_
  // by this index.
  label_items_ = items;
  twLabels->expandAll();
  // This is a linear search. An item not in the list, such as null, leaves label_node_ unchanged,
  // and ShowLabelStyle still runs.
  connect(twLabels, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    for (std::size_t i = 0; i < label_items_.size(); ++i) {
      if (label_items_[i] == item) label_node_ = static_cast<int>(i);
    }
    ShowLabelStyle();
  });
  b.Add(twLabels);

  pLabels = new QWidget;
  auto* pl = new QHBoxLayout(pLabels);
  pl->setContentsMargins(0, 0, 0, 0);
  auto* text = new QGroupBox(tr("Text"));
  auto* tf = new QFormLayout(text);
  cbLabelSize = new QComboBox;
  for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 36}) cbLabelSize->addItem(QString::number(s));
  // The box is editable, so sizes not in the list can be typed in.
  cbLabelSize->setEditable(true);
  clbLabelColor = NewColorButton([this] { StoreLabelStyle(); });
  ckLabelBold = new QCheckBox(tr("Bold"));
  ckLabelItalic = new QCheckBox(tr("Italic"));
  ckLabelDropShadow = new QCheckBox(tr("Drop Shadow"));
  ckLabelGlow = new QCheckBox(tr("Glow"));
  clbLabelGlowColor = NewColorButton([this] { StoreLabelStyle(); });
  tf->addRow(tr("Size"), cbLabelSize);
  tf->addRow(tr("Text Color"), clbLabelColor);
  tf->addRow(Row({ckLabelBold, ckLabelItalic, ckLabelDropShadow}));
  tf->addRow(Row({ckLabelGlow, clbLabelGlowColor}));
  pl->addWidget(text, 0, Qt::AlignTop);
  auto* back = new QGroupBox(tr("Background"));
  auto* bl = new QVBoxLayout(back);
  ckLabelBackground = new QCheckBox(tr("Background"));
  bl->addWidget(ckLabelBackground);
  pLabelBackground = new QWidget;
  auto* bf = new QFormLayout(pLabelBackground);
  bf->setContentsMargins(0, 0, 0, 0);
  clbLabelBorderColor = NewColorButton([this] { StoreLabelStyle(); });
  // The border width runs from 0 to 5 px and starts at 3. It is stored only through
  // StoreLabelStyle.
  tkbLabelBorderWidth = Track(0, 5, QStringLiteral("px"), static_cast<QLabel**>(nullptr));
  tkbLabelBorderWidth->setValue(3);
  clbLabelFillColor1 = NewColorButton([this] { StoreLabelStyle(); });
  clbLabelFillColor2 = NewColorButton([this] { StoreLabelStyle(); });
  bf->addRow(tr("Border Color"), clbLabelBorderColor);
  bf->addRow(tr("Border"), WithShown(tkbLabelBorderWidth));
  bf->addRow(tr("Fill Color 1"), clbLabelFillColor1);
  bf->addRow(tr("Fill Color 2"), clbLabelFillColor2);
  bl->addWidget(pLabelBackground);
  back->setObjectName(QStringLiteral("LabelBackgroundBox"));
  pl->addWidget(back, 0, Qt::AlignTop);
  pl->addStretch(1);
  b.Add(pLabels);
  // currentTextChanged fires for each edit of the editable text, as well as for a choice from the
  // list.
  connect(cbLabelSize, &QComboBox::currentTextChanged, this, [this] { StoreLabelStyle(); });
  for (QCheckBox* c : {ckLabelBold, ckLabelItalic, ckLabelDropShadow, ckLabelGlow, ckLabelBackground}) {
    connect(c, &QCheckBox::toggled, this, [this] { StoreLabelStyle(); });
  }
  connect(tkbLabelBorderWidth, &QSlider::valueChanged, this, [this] { StoreLabelStyle(); });
  return page;
}

// The list has two records, Top and Navigation; its row becomes button_record_, and the style
// controls show and store that record.
QWidget* TDesignFrame::BuildButtonsPage() {
  auto* page = new QWidget;
  PageBuilder b(page);
  lsButtons = new QListWidget;
  lsButtons->addItems({tr("Top"), tr("Navigation")});
  lsButtons->setFixedSize(120, lsButtons->sizeHintForRow(0) * 2 + 6);
  connect(lsButtons, &QListWidget::currentRowChanged, this, [this](int row) {
    // Row -1 (no current row) is ignored, so button_record_ always stays 0 or 1.
    if (row < 0) return;
    button_record_ = row;
    ShowButtonStyle();
  });
  b.Add(lsButtons);
  QFormLayout* font = b.Column(tr("Text"));
  cbButtonFontSize = new QComboBox;
  cbButtonFontSize->addItems(SizeItems(8, 18));
  clbButtonFontColor = NewColorButton([this] { StoreButtonStyle(); });
  ckButtonBold = new QCheckBox(tr("Bold"));
  font->addRow(tr("Size"), cbButtonFontSize);
  font->addRow(tr("Text Color"), clbButtonFontColor);
  font->addRow(ckButtonBold);
  connect(cbButtonFontSize, &QComboBox::currentIndexChanged, this, [this] { StoreButtonStyle(); });
  connect(ckButtonBold, &QCheckBox::toggled, this, [this] { StoreButtonStyle(); });
  QFormLayout* fill = b.Column(tr("Fill"));
  // This colour is applied through ChooseButtonFillColor rather than stored directly.
  clbVistaStyle = NewColorButton([this] { ChooseButtonFillColor(clbVistaStyle->SelectedColor()); });
  btAdvancedFillOptions = Latched(tr("More"), nullptr, true);
  fill->addRow(tr("Fill Color"), Row({clbVistaStyle, btAdvancedFillOptions}));
  pAdvancedFillOptions = new QWidget;
  auto* af = new QFormLayout(pAdvancedFillOptions);
  af->setContentsMargins(0, 0, 0, 0);
  clbButtonBorderColor1 = NewColorButton([this] { StoreButtonStyle(); });
  clbButtonBorderColor2 = NewColorButton([this] { StoreButtonStyle(); });
  af->addRow(tr("Border 1"), Row({clbButtonBorderColor1, L(tr("Border 2")), clbButtonBorderColor2}));
  for (int i = 0; i < 4; ++i) {
    // i is captured by value, so each button knows its own fill slot.
    clbButtonFill[i] = NewColorButton([this, i] {
      // Fill colour 4 is what "Fill Color" shows.
      if (i == 3) SetColor(clbVistaStyle, clbButtonFill[3]->SelectedColor());
      StoreButtonStyle();
    });
  }
  af->addRow(tr("Fill 1"), Row({clbButtonFill[0], L(tr("Fill 2")), clbButtonFill[1]}));
  af->addRow(tr("Fill 3"), Row({clbButtonFill[2], L(tr("Fill 4")), clbButtonFill[3]}));
  fill->addRow(pAdvancedFillOptions);
  // The More button shows or hides the advanced fill options; they start hidden.
  connect(btAdvancedFillOptions, &QToolButton::toggled, pAdvancedFillOptions, &QWidget::setVisible);
  pAdvancedFillOptions->hide();
  return page;
}

QWidget* TDesignFrame::BuildEffectsPage() {
  auto* page = new QWidget;
  PageBuilder b(page);
  QFormLayout* f = b.Column();
  // None of the effects controls asks for a rebuild.
  ckSoundEffects = Check(tr("Enable sound effects"), &TQDesign::SoundEffects);
  ckRolloverEffect = Check(tr("Enable rollover effect"), &TQDesign::Rollover);
  btRolloverColor = Color(&TQDesign::RolloverColor);
  f->addRow(ckSoundEffects);
  f->addRow(ckRolloverEffect);
  f->addRow(tr("Hover color"), btRolloverColor);
  return page;
}

QWidget* TDesignFrame::BuildTocPage() {
  auto* page = new QWidget;
  PageBuilder b(page);
  QFormLayout* f = b.Column();
  // The check box and every TOC option below are bound to the TocDisplay, TocPoints, TocIcons and
  // TocBack* fields.
  ckTOC = Check(tr("Show Table Of Contents"), &TQDesign::TocDisplay);
  f->addRow(ckTOC);
  pTOCOptions = new QWidget;
  auto* ol = new QHBoxLayout(pTOCOptions);
  ol->setContentsMargins(0, 0, 0, 0);
  auto* left = new QWidget;
  auto* lf = new QFormLayout(left);
  ckTOCPoints = Check(tr("Display question point value"), &TQDesign::TocPoints);
  ckTOCIcons = Check(tr("Display correct/incorrect icons"), &TQDesign::TocIcons);
  lf->addRow(ckTOCPoints);
  lf->addRow(ckTOCIcons);
  auto* item = new QGroupBox(tr("Item"));
  auto* itf = new QFormLayout(item);
  cbTOCItemFontSize = new QComboBox;
  cbTOCItemFontSize->addItems(SizeItems(8, 18));
  // The size is loaded as text. The box is not editable, so a stored size with no matching entry
  // leaves it on its previous entry, and the next store writes that entry's number.
  bindings_.push_back(
      {[this] { cbTOCItemFontSize->setCurrentText(QString::number(quiz_->Design.TocItemFont.Size)); },
       [this] { quiz_->Design.TocItemFont.Size = SafeStrToInt(cbTOCItemFontSize->currentText().toStdString(), 10); }});
  OnChange(cbTOCItemFontSize, false);
  // The item font colour gets its own binding because DesignField reaches only direct design
  // fields and fill fields, not the fields of a font.
  clbTOCItemFontColor = NewColorButton([this] { Changed(false); });
  bindings_.push_back({[this] { SetColor(clbTOCItemFontColor, RgbToBgr(quiz_->Design.TocItemFont.Color)); },
                       [this] { quiz_->Design.TocItemFont.Color = BgrToRgb(clbTOCItemFontColor->SelectedColor()); }});
  itf->addRow(tr("Size"), cbTOCItemFontSize);
  itf->addRow(tr("Color"), clbTOCItemFontColor);
  lf->addRow(item);
  ol->addWidget(left, 0, Qt::AlignTop);
  auto* back = new QGroupBox;
  auto* bf = new QFormLayout(back);
  ckTOCBackground = Check(tr("Background"), &TQDesign::TocBackEnable);
  bf->addRow(ckTOCBackground);
  pTOCBackground = new QWidget;
  auto* pf = new QFormLayout(pTOCBackground);
  pf->setContentsMargins(0, 0, 0, 0);
  clbTOCBorderColor = Color(&TQDesign::TocBackBorder);
  clbTOCFillColor = Color(&TQDesign::TocBackFill);
  ckTOCDropShadow = Check(tr("Drop Shadow"), &TQDesign::TocBackShadow);
  pf->addRow(tr("Border"), clbTOCBorderColor);
  pf->addRow(tr("Fill"), clbTOCFillColor);
  pf->addRow(ckTOCDropShadow);
  bf->addRow(pTOCBackground);
  ol->addWidget(back, 0, Qt::AlignTop);
  ol->addStretch(1);
  f->addRow(pTOCOptions);
  return page;
}

// pgcPanelDesign holds one page per slide type, in the same order as cbPanelType: an empty page
// for None, the line settings, then the rectangle settings.
QWidget* TDesignFrame::BuildSlidePage() {
  auto* page = new QWidget;
  PageBuilder b(page);
  QFormLayout* type = b.Column();
  cbPanelType = new QComboBox;
  cbPanelType->addItems({tr("None"), tr("Two Lines"), tr("Rectangle")});
  BindIndex(cbPanelType, &TQDesign::SlideType);
  OnChange(cbPanelType, false);
  type->addRow(tr("Type"), cbPanelType);
  pgcPanelDesign = new QStackedWidget;
  pgcPanelDesign->addWidget(new QWidget);
  auto* lines = new QWidget;
  auto* lf = new QFormLayout(lines);
  lf->setContentsMargins(0, 0, 0, 0);
  clbPanelLineColor = Color(&TQDesign::SlideLineColor);
  tkbPanelLineSize = Track(1, 10, QStringLiteral("px"), &TQDesign::SlideLineWidth);
  lf->addRow(tr("Line Color"), clbPanelLineColor);
  lf->addRow(tr("Line Size"), WithShown(tkbPanelLineSize));
  pgcPanelDesign->addWidget(lines);

  auto* rect = new QWidget;
  auto* rl = new QHBoxLayout(rect);
  rl->setContentsMargins(0, 0, 0, 0);
  auto* general = new QWidget;
  auto* gf = new QFormLayout(general);
  gf->setContentsMargins(0, 0, 0, 0);
  ckPanelDropShadow = Check(tr("Drop Shadow"), {&TQDesign::Slide, &TDesignFill::DropShadow});
  // Transparency is a design field of its own, running from 0 to 100 %.
  tkbPanelTransparency = Track(0, 100, QStringLiteral("%"), &TQDesign::SlideTransparency);
  ckPanelBorder = Check(tr("Border"), {&TQDesign::Slide, &TDesignFill::EnableBorder});
  clbPanelBorderColor = Color({&TQDesign::Slide, &TDesignFill::BorderColor});
  tkbPanelBorderWidth = Track(1, 10, QStringLiteral("px"), {&TQDesign::Slide, &TDesignFill::BorderWidth});
  gf->addRow(ckPanelDropShadow);
  gf->addRow(tr("Transparency"), WithShown(tkbPanelTransparency));
  gf->addRow(Row({ckPanelBorder, clbPanelBorderColor}));
  gf->addRow(tr("Border Width"), WithShown(tkbPanelBorderWidth));
  rl->addWidget(general, 0, Qt::AlignTop);
  auto* fill = new QWidget;
  auto* ff = new QFormLayout(fill);
  ff->setContentsMargins(0, 0, 0, 0);
  cbPanelFillType = new QComboBox;
  cbPanelFillType->addItems(kFillTypes);
  BindIndex(cbPanelFillType, {&TQDesign::Slide, &TDesignFill::FillType});
  // As on the player page, only a switch to Wallpaper (index 2) asks for a rebuild.
  connect(cbPanelFillType, &QComboBox::currentIndexChanged, this, [this](int i) { Changed(i == 2); });
  ff->addRow(tr("Fill"), cbPanelFillType);
  pgcPanelFillType = new QStackedWidget;
  clbPanelSolidColor = Color({&TQDesign::Slide, &TDesignFill::SolidColor});
  clbPanelGradientColor1 = Color({&TQDesign::Slide, &TDesignFill::GradientColor1});
  clbPanelGradientColor2 = Color({&TQDesign::Slide, &TDesignFill::GradientColor2});
  tkbPanelGradientAngle = Track(0, 360, QStringLiteral("º"), {&TQDesign::Slide, &TDesignFill::GradientAngle});
  cbPanelPattern = new QComboBox;
  btPanelPatternBrowse = new QToolButton;
  btPanelPatternBrowse->setText(tr("Open"));
  auto* solid = new QWidget;
  auto* sf = new QFormLayout(solid);
  sf->addRow(tr("Solid Color"), clbPanelSolidColor);
  auto* gradient = new QWidget;
  auto* grf = new QFormLayout(gradient);
  grf->addRow(tr("Color 1"), clbPanelGradientColor1);
  grf->addRow(tr("Color 2"), clbPanelGradientColor2);
  grf->addRow(tr("Angle"), WithShown(tkbPanelGradientAngle));
  auto* wallpaper = new QWidget;
  auto* wf = new QFormLayout(wallpaper);
  wf->addRow(tr("Pattern"), Row({cbPanelPattern, btPanelPatternBrowse}));
  // The page order solid, gradient, wallpaper again matches kFillTypes.
  for (QWidget* w : {solid, gradient, wallpaper}) {
    w->layout()->setContentsMargins(0, 0, 0, 0);
    pgcPanelFillType->addWidget(w);
  }
  ff->addRow(pgcPanelFillType);
  rl->addWidget(fill, 0, Qt::AlignTop);
  auto* texture = new QWidget;
  auto* tf = new QFormLayout(texture);
  tf->setContentsMargins(0, 0, 0, 0);
  // Switching the slide texture on or off asks for a rebuild.
  ckPanelTextureEnable = Check(tr("Texture"), {&TQDesign::Slide, &TDesignFill::EnableTexture}, true);
  cbPanelTexture = new QComboBox;
  btPanelTextureBrowse = new QToolButton;
  btPanelTextureBrowse->setText(tr("Open"));
  tkbPanelTextureAmount = Track(1, 100, QStringLiteral("%"), {&TQDesign::Slide, &TDesignFill::TextureAmount});
  tf->addRow(ckPanelTextureEnable);
  tf->addRow(Row({cbPanelTexture, btPanelTextureBrowse}));
  tf->addRow(tr("Amount"), WithShown(tkbPanelTextureAmount));
  rl->addWidget(texture, 0, Qt::AlignTop);
  pgcPanelDesign->addWidget(rect);
  type->addRow(pgcPanelDesign);

  // The slide page's lists store the box text.
  BindFileList(cbPanelPattern, {&TQDesign::Slide, &TDesignFill::PatternFile}, false);
  // With false, the last entry has no special meaning here and is stored by its text like the
  // others.
  BindFileList(cbPanelTexture, {&TQDesign::Slide, &TDesignFill::TextureFile}, false);
  // The first argument, true, marks the slide's fill rather than the player's.
  connect(cbPanelPattern, &QComboBox::activated, this, [this] { PatternChosen(cbPanelPattern, true, false); });
  connect(cbPanelTexture, &QComboBox::activated, this, [this] { PatternChosen(cbPanelTexture, true, true); });
  connect(btPanelPatternBrowse, &QToolButton::clicked, this, [this] { BrowsePicture(true, false); });
  connect(btPanelTextureBrowse, &QToolButton::clicked, this, [this] { BrowsePicture(true, true); });
  return page;
}

QWidget* TDesignFrame::BuildAnimationsPage() {
  auto* page = new QWidget;
  PageBuilder b(page);
  const QStringList speeds = {tr("Fast"), tr("Medium"), tr("Slow")};
  const QStringList directions = {tr("Left"), tr("Right"), tr("Bottom"), tr("Top")};
  QFormLayout* slide = b.Column(tr("Slide"));
  ckAnimationSlide = new QCheckBox(tr("Slide"));
  slide->addRow(ckAnimationSlide);
  pSlideKinds = ButtonGroup({tr("Fade"), tr("Push"), tr("Cover"), tr("Uncover")}, btSlideKind);
  // The cover buttons' tooltips name what they do.
  btSlideKind[2]->setToolTip(tr("Cover"));
  btSlideKind[3]->setToolTip(tr("Uncover"));
  slide->addRow(pSlideKinds);
  // Index g is the same across these arrays and btSpeed, btDirection and pAnimationSettings: 0 is
  // slide, 1 is question, 2 is answers.
  QCheckBox* boxes[3] = {ckAnimationSlide, nullptr, nullptr};
  QFormLayout* columns[3] = {slide, b.Column(tr("Question")), b.Column(tr("Answers"))};
  ckAnimationQuestion = new QCheckBox(tr("Question"));
  ckAnimationAnswers = new QCheckBox(tr("Answers"));
  boxes[1] = ckAnimationQuestion;
  boxes[2] = ckAnimationAnswers;
  columns[1]->addRow(ckAnimationQuestion);
  columns[2]->addRow(ckAnimationAnswers);
  for (int g = 0; g < 3; ++g) {
    pAnimationSettings[g] = new QWidget;
    auto* f = new QFormLayout(pAnimationSettings[g]);
    f->setContentsMargins(0, 0, 0, 0);
    f->addRow(tr("Speed"), ButtonGroup(speeds, btSpeed[g]));
    QWidget* dirs = ButtonGroup(directions, btDirection[g]);
    // The slide's direction row is kept apart so it can be reached on its own, without the speed
    // row.
    if (g == 0) pSlideDirections = dirs;
    f->addRow(tr("Direction"), dirs);
    // Only the answers group gets the Cascade toggle.
    if (g == 2) {
      btAnswersCascade = Latched(tr("Cascade"), nullptr, true);
      f->addRow(btAnswersCascade);
    }
    columns[g]->addRow(pAnimationSettings[g]);
    // The three check boxes report their change directly, with no rebuild.
    connect(boxes[g], &QCheckBox::toggled, this, [this] { Changed(false); });
  }
  // This gathers all 26 buttons (4 kinds, 3×3 speeds, 3×4 directions and Cascade), each of which
  // reports a change with no rebuild.
  std::vector<TToolBtn*> all(std::begin(btSlideKind), std::end(btSlideKind));
  for (auto& row : btSpeed) all.insert(all.end(), std::begin(row), std::end(row));
  for (auto& row : btDirection) all.insert(all.end(), std::begin(row), std::end(row));
  all.push_back(btAnswersCascade);
  for (TToolBtn* t : all) OnChange(t, false);

  // Returns the index of the first pressed button, or -1 when none is down.
  auto pressed = [](TToolBtn* const* buttons, int n) {
    for (int i = 0; i < n; ++i) {
      if (buttons[i]->Down()) return i;
    }
    return -1;
  };
  // Every button is released first, so an index outside 0..n-1, such as -1, leaves the whole group
  // up.
  auto press = [](TToolBtn* const* buttons, int n, int index) {
    for (int i = 0; i < n; ++i) buttons[i]->SetDown(false);
    if (index >= 0 && index < n) buttons[index]->SetDown(true);
  };
  // The buttons are read from the design and written back only through AnimationButtonsFromDesign
  // and StoreAnimationButtons. A group with no button pressed goes to the design as -1.
  bindings_.push_back({[this, press] {
                         const AnimationButtons a = AnimationButtonsFromDesign(quiz_->Design);
                         ckAnimationSlide->setChecked(a.slide);
                         ckAnimationQuestion->setChecked(a.question);
                         ckAnimationAnswers->setChecked(a.answers);
                         press(btSlideKind, 4, a.slide_kind);
                         const int speeds_[3] = {a.slide_speed, a.question_speed, a.answers_speed};
                         const int dirs_[3] = {a.slide_direction, a.question_direction, a.answers_direction};
                         for (int g = 0; g < 3; ++g) {
                           press(btSpeed[g], 3, speeds_[g]);
                           press(btDirection[g], 4, dirs_[g]);
                         }
                         btAnswersCascade->SetDown(a.cascade);
                       },
                       [this, pressed] {
                         // Every field that StoreAnimationButtons is given is set below from the
                         // controls. None keeps its default.
                         AnimationButtons a;
                         a.slide = ckAnimationSlide->isChecked();
                         a.slide_kind = pressed(btSlideKind, 4);
                         a.question = ckAnimationQuestion->isChecked();
                         a.answers = ckAnimationAnswers->isChecked();
                         int* speeds_[3] = {&a.slide_speed, &a.question_speed, &a.answers_speed};
                         int* dirs_[3] = {&a.slide_direction, &a.question_direction, &a.answers_direction};
                         for (int g = 0; g < 3; ++g) {
                           *speeds_[g] = pressed(btSpeed[g], 3);
                           *dirs_[g] = pressed(btDirection[g], 4);
                         }
                         a.cascade = btAnswersCascade->Down();
                         StoreAnimationButtons(a, quiz_->Design);
                       }});
  return page;
}

// The page starts empty and is rebuilt by FillStylePage on every load. Its store does nothing,
// because style choices are handled when a radio button is clicked.
QWidget* TDesignFrame::BuildStylePage(bool radio) {
  auto* page = new QWidget;
  page->setMinimumHeight(150);
  (radio ? pRadioStyles : pCheckStyles) = page;
  bindings_.push_back({[this, radio] { FillStylePage(radio); }, [] {}});
  return page;
}

QWidget* TDesignFrame::BuildWordBankPage() {
  auto* page = new QWidget;
  PageBuilder b(page);
  QFormLayout* colors = b.Column(tr("Colors"));
  // Word Bank colour changes ask for a rebuild.
  clbWordBankTextColor = Color(&TQDesign::WordBankTextColor, true);
  clbWordBankBackgroundColor = Color(&TQDesign::WordBankBackColor, true);
  clbWordBankDestBackgroundColor = Color(&TQDesign::WordBankDestBackColor, true);
  colors->addRow(tr("Text"), clbWordBankTextColor);
  colors->addRow(tr("Background"), clbWordBankBackgroundColor);
  colors->addRow(tr("Destination"), clbWordBankDestBackgroundColor);
  QFormLayout* dest = b.Column(tr("Destination Text"));
  cbWordBankDestFontSize = new QComboBox;
  cbWordBankDestFontSize->addItems(SizeItems(8, 18));
  // The destination colour asks for a rebuild, while its size, bold and italic below do not.
  clbWordBankDestFontColor = NewColorButton([this] { Changed(true); });
  ckWordBankDestFontBold = new QCheckBox(tr("Bold"));
  ckWordBankDestFontItalic = new QCheckBox(tr("Italic"));
  // The destination font is a font, not a fill, so it needs this hand-made binding rather than
  // Color and Check.
  bindings_.push_back({[this] {
                         const TQDesignFont& f = quiz_->Design.WordBankDestFont;
                         cbWordBankDestFontSize->setCurrentText(QString::number(f.Size));
                         SetColor(clbWordBankDestFontColor, RgbToBgr(f.Color));
                         ckWordBankDestFontBold->setChecked(f.Bold);
                         ckWordBankDestFontItalic->setChecked(f.Italic);
                       },
                       [this] {
                         TQDesignFont& f = quiz_->Design.WordBankDestFont;
                         // SafeStrToInt reads the text of the current size entry.
                         f.Size = SafeStrToInt(cbWordBankDestFontSize->currentText().toStdString(), 10);
                         f.Color = BgrToRgb(clbWordBankDestFontColor->SelectedColor());
                         f.Bold = ckWordBankDestFontBold->isChecked();
                         f.Italic = ckWordBankDestFontItalic->isChecked();
                       }});
  OnChange(cbWordBankDestFontSize, false);
  OnChange(ckWordBankDestFontBold, false);
  OnChange(ckWordBankDestFontItalic, false);
  dest->addRow(tr("Size"), cbWordBankDestFontSize);
  dest->addRow(tr("Color"), clbWordBankDestFontColor);
  dest->addRow(Row({ckWordBankDestFontBold, ckWordBankDestFontItalic}));
  return page;
}

QWidget* TDesignFrame::BuildMatchPage() {
  auto* page = new QWidget;
  PageBuilder b(page);
  QFormLayout* back = b.Column(tr("Background"));
  // Background colours need no rebuild, while the text colours below do.
  clbChoiceBackgroundColor = Color(&TQDesign::ChoiceBackColor);
  clbMatchBackgroundColor = Color(&TQDesign::MatchBackColor);
  back->addRow(tr("Choice"), clbChoiceBackgroundColor);
  back->addRow(tr("Match"), clbMatchBackgroundColor);
  QFormLayout* text = b.Column(tr("Text"));
  clbChoiceTextColor = Color(&TQDesign::ChoiceTextColor, true);
  clbMatchTextColor = Color(&TQDesign::MatchTextColor, true);
  text->addRow(tr("Choice"), clbChoiceTextColor);
  text->addRow(tr("Match"), clbMatchTextColor);
  return page;
}

QWidget* TDesignFrame::BuildOrderPage() {
  auto* page = new QWidget;
  PageBuilder b(page);
  QFormLayout* f = b.Column(tr("Lines"));
  clbOrderLineColor = Color(&TQDesign::OrderLineColor);
  clbOrderLineDragColor = Color(&TQDesign::OrderDragLineColor);
  f->addRow(tr("Line"), clbOrderLineColor);
  f->addRow(tr("Line - Drag"), clbOrderLineDragColor);
  return page;
}

QWidget* TDesignFrame::BuildFinishPage() {
  auto* page = new QWidget;
  PageBuilder b(page);
  // Row i of each list is bound to fields[i], so the captions and fields must come in the same
  // order. Any caption after the last field is left unbound.
  auto check_list = [this](const QStringList& captions, std::initializer_list<bool TQDesign::*> fields) {
    auto* list = new QListWidget;
    for (const QString& c : captions) {
      auto* item = new QListWidgetItem(c, list);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
    }
    // The height fits all rows plus a 6 px frame, so no list scrolls.
    list->setFixedSize(150, list->sizeHintForRow(0) * static_cast<int>(captions.size()) + 6);
    int i = 0;
    for (bool TQDesign::*f : fields) {
      bindings_.push_back(
          {[this, list, i, f] { list->item(i)->setCheckState(quiz_->Design.*f ? Qt::Checked : Qt::Unchecked); },
           [this, list, i, f] { quiz_->Design.*f = list->item(i)->checkState() == Qt::Checked; }});
      ++i;
    }
    connect(list, &QListWidget::itemChanged, this, [this] { Changed(false); });
    // Pressing the row that is already current emits no currentRowChanged, so itemPressed also
    // calls FinishListEntered.
    connect(list, &QListWidget::currentRowChanged, this, [this, list] { FinishListEntered(list); });
    connect(list, &QListWidget::itemPressed, this, [this, list] { FinishListEntered(list); });
    return list;
  };
  cklStatus = check_list({tr("Status"), tr("User's Score"), tr("Passing Score")},
                         {&TQDesign::FinishStatus, &TQDesign::FinishUserScore, &TQDesign::FinishPassingScore});
  cklFeedbackCategories =
      check_list({tr("Feedback"), tr("Categories")}, {&TQDesign::FinishFeedback, &TQDesign::FinishCategories});
  cklButtons =
      check_list({tr("Review"), tr("Save"), tr("Print"), tr("Finish")},
                 {&TQDesign::ReviewButton, &TQDesign::SaveButton, &TQDesign::PrintButton, &TQDesign::FinishButton});
  b.Column(QStringLiteral(" Status"))->addRow(cklStatus);
  b.Column(QStringLiteral(" Feedback && Categories"))->addRow(cklFeedbackCategories);
  b.Column(QStringLiteral(" Buttons"))->addRow(cklButtons);
  // The stack holds an empty page, then the review options, then the save options.
  // FinishListEntered chooses among them.
  pFinishOptions = new QStackedWidget;
  pFinishOptions->addWidget(new QWidget);
  auto* review = new QWidget;
  auto* rf = new QFormLayout(review);
  ckReviewResponses = Check(tr("Show correct/incorrect responses"), &TQDesign::ReviewResponses);
  rf->addRow(ckReviewResponses);
  pFinishOptions->addWidget(review);
  auto* save = new QWidget;
  auto* sf = new QFormLayout(save);
  rbSaveKorvane = new QRadioButton(tr("Let Korvane server handle this job"));
  rbSaveCustom = new QRadioButton(tr("Use my own server"));
  edSaveResults = new QLineEdit;
  edSaveResults->setMinimumWidth(220);
  btSaveResults = new QToolButton;
  btSaveResults->setText(tr("Code"));
  sf->addRow(rbSaveKorvane);
  sf->addRow(rbSaveCustom);
  sf->addRow(tr("URL"), Row({edSaveResults, btSaveResults}));
  auto* note = L(tr("It will be used only if you export your quiz in Flash(SWF) format"));
  note->setWordWrap(true);
  sf->addRow(note);
  pFinishOptions->addWidget(save);
  b.Add(pFinishOptions);
  // A true SavePreset checks the first radio button and false checks the second. Store reads only
  // the first.
  bindings_.push_back({[this] {
                         (quiz_->Design.SavePreset ? rbSaveKorvane : rbSaveCustom)->setChecked(true);
                         edSaveResults->setText(QString::fromStdString(quiz_->Design.SaveUrl));
                       },
                       [this] {
                         quiz_->Design.SavePreset = rbSaveKorvane->isChecked();
                         quiz_->Design.SaveUrl = edSaveResults->text().toStdString();
                       }});
  // Only the first radio button reports changes. The two buttons are exclusive, so choosing either
  // one also changes the first one's state.
  OnChange(rbSaveKorvane, false);
  OnChange(edSaveResults, false);
  connect(btSaveResults, &QToolButton::clicked, this, [this] {
    // This opens the save script for editing, and does nothing while no quiz is open.
    if (quiz_) host_.EditScript(*quiz_, "savetodisk.php");
  });
  return page;
}

}  // namespace zv
