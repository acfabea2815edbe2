/*
 * The scene holds the certificate picture under four text layers and one rubber band. Each layer's
 * Field is the stored placement, and Render recomputes its box from the font metrics. Selection
 * runs through SelectLayer, which attaches the band and fills the property panel; panel edits come
 * back through ApplyFieldProperties, and band drags through LayerChanged. The showing_ flag stops
 * the signals of the list and the panel from writing back while the code itself fills them.
 * Execute loads the picture and certificate.xml, runs the dialog, then saves both into the quiz
 * folder, whichever way the dialog was closed.
 */
#include "workspace/certificate_form.h"

// In this file, in order (each part under its "----" line): one text field on the certificate, the
// rubber band around the selected field, and the designer window (picture, loading and saving the
// certificate, the field list and its properties, Execute).

#include <QDate>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFontMetrics>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <system_error>

#include "document/model/quiz.h"
#include "document/text/text_helpers.h"
#include "platform/atomic_file.h"
#include "platform/bitmap_jpeg.h"
#include "platform/error.h"
#include "widgets/combo_box_light.h"
#include "widgets/msg_form.h"
#include "widgets/qt_text.h"
#include "workspace/bitmap_image.h"
#include "workspace/color_button_ex.h"

namespace zv {

namespace {

// The picture outside every field: a press there deselects.
class BackgroundItem : public QGraphicsPixmapItem {
 public:
  explicit BackgroundItem(TCertificateForm* form) : form_(form) {}

 protected:
  // The background has z 0, below the layers, so only presses that hit no field reach it;
  // accepting the press ends its handling.
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override {
    form_->SelectLayer(nullptr);
    event->accept();
  }

 private:
  TCertificateForm* form_;
};

// A missing path or a path that is not a regular file sets exists to false. A read that fails
// keeps exists true and returns empty.
std::string ReadIfExists(const std::filesystem::path& file, bool& exists) {
  std::error_code ec;
  exists = std::filesystem::is_regular_file(file, ec);
  if (!exists) return {};
  try {
    return ReadFileBytes(file);
  } catch (const Error&) {
    return {};
  }
}

}  // namespace

// ---- One field

TCTextLayer::TCTextLayer(TCertificateForm* form, QGraphicsItem* parent) : QGraphicsItem(parent), form_(form) {
  // The field starts one pixel wide, so right lies past left before the first Render.
  Field.right = Field.left + 1;
  setAcceptedMouseButtons(Qt::LeftButton);
  Render();
}

QFont TCTextLayer::Font() const {
  QFont font(QtFromUtf8(Field.font_name));
  // Sizes are points on a 96-dpi screen, as the picture's pixels are.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(Field.font_size * 96.0 / 72.0))));
  font.setBold(Field.style & kCertBold);
  font.setItalic(Field.style & kCertItalic);
  font.setUnderline(Field.style & kCertUnderline);
  font.setKerning(false);
  return font;
}

void TCTextLayer::Render() {
  const QFontMetrics metrics(Font());
  TextWidth = metrics.horizontalAdvance(QtFromUtf8(Text));
  TextHeight = metrics.height();
  // The box computed from the placement and the measured text is written back into Field, so
  // bottom always follows the font height and the field never keeps a bottom of its own.
  const CertificateFieldBox box = RenderCertificateField(Field.left, Field.top, Field.right, TextWidth, TextHeight);
  // boundingRect reads Field, so the scene must be told before the box changes.
  prepareGeometryChange();
  Field.left = box.left;
  Field.top = box.top;
  Field.right = box.right;
  Field.bottom = box.bottom;
  text_x_ = box.text_x;
  setPos(Field.left, Field.top);
  // A hidden field stays in the scene and keeps its placement.
  setVisible(Field.visible);
  update();
}

// The item is positioned at the field's top-left corner, so its local box starts at 0, 0.
QRectF TCTextLayer::boundingRect() const { return {0, 0, Field.right - Field.left, Field.bottom - Field.top}; }

void TCTextLayer::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  painter->setRenderHint(QPainter::TextAntialiasing);
  painter->setFont(Font());
  // Field colours are kept as BGR; they are converted and masked to 24 bits before drawing.
  painter->setPen(QColor::fromRgb(BgrToRgb(Field.color) & 0xFFFFFF));
  const QFontMetrics metrics(Font());
  // The baseline sits at the ascent, so the text's top touches the top of the box, shifted right
  // by the offset Render computed.
  painter->drawText(QPointF(text_x_, metrics.ascent()), QtFromUtf8(Text));
}

void TCTextLayer::mousePressEvent(QGraphicsSceneMouseEvent* event) {
  form_->SelectLayer(this);
  event->accept();
}

// ---- The rubber band

TCertificateBand::TCertificateBand(TCertificateForm* form) : form_(form) {
  // At z 100 the band lies above all four layers (z 1 to 4). Its box covers the selected field, so
  // later presses on that field reach the band and drag it.
  setZValue(100);
  setAcceptHoverEvents(true);
  hide();
}

void TCertificateBand::Attach(TCTextLayer* layer) {
  layer_ = layer;
  Sync();
}

void TCertificateBand::Sync() {
  prepareGeometryChange();
  if (layer_) setPos(layer_->Field.left, layer_->Field.top);
  update();
}

QRectF TCertificateBand::boundingRect() const {
  if (!layer_) return {};
  const QRectF r = layer_->boundingRect();
  // The box is widened by one pixel at the left and by kHandle at the other sides, so the handles
  // centred on the right edge are repainted and can be hit.
  return r.adjusted(-1, -kHandle, kHandle, kHandle);
}

void TCertificateBand::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  if (!layer_) return;
  const QRectF r = layer_->boundingRect();
  // A black-and-white dashed frame shows on any picture.
  painter->setPen(QPen(Qt::white, 0));
  painter->drawRect(r);
  // The dashes are drawn over a solid white line, so the gaps show white.
  QPen dash(Qt::black, 0, Qt::DashLine);
  painter->setPen(dash);
  painter->drawRect(r);
  painter->setPen(QPen(Qt::black, 0));
  painter->setBrush(Qt::white);
  // Handles sit only on the right edge (top, middle, bottom), because only the width can be
  // dragged; the height comes from the font.
  for (double y : {r.top(), r.center().y(), r.bottom()}) {
    painter->drawRect(QRectF(r.right() - kHandle / 2, y - kHandle / 2, kHandle, kHandle));
  }
}

bool TCertificateBand::OnHandle(QPointF pos) const {
  // The band sits at the field's position, so band coordinates equal the layer's. Any height
  // within kHandle of the right edge counts as the handle.
  return layer_ && std::abs(pos.x() - layer_->boundingRect().right()) <= kHandle;
}

void TCertificateBand::hoverMoveEvent(QGraphicsSceneHoverEvent* event) {
  setCursor(OnHandle(event->pos()) ? Qt::SizeHorCursor : Qt::SizeAllCursor);
}

void TCertificateBand::mousePressEvent(QGraphicsSceneMouseEvent* event) {
  if (!layer_) return;
  resizing_ = OnHandle(event->pos());
  grab_ = event->scenePos();
  // The press point in scene coordinates and the field's starting box are kept, so each move is
  // computed from the press rather than added step by step.
  start_ = layer_->Location();
  event->accept();
}

void TCertificateBand::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
  if (!layer_) return;
  const QPointF d = event->scenePos() - grab_;
  TCertificateField& f = layer_->Field;
  if (resizing_) {
    // Example: left 100, right 300, dragged by -250 gives max(50, 101) = 101, so the field stays
    // at least one pixel wide.
    f.right = std::max(start_.right() + d.x(), start_.left() + 1);
  } else {
    // A move shifts left, top and right together; bottom is recomputed by Render in LayerChanged.
    f.left = start_.left() + d.x();
    f.top = start_.top() + d.y();
    f.right = start_.right() + d.x();
  }
  form_->LayerChanged(layer_);
}

// ---- The designer

TCertificateForm::TCertificateForm(const std::string& quiz_title, std::filesystem::path quiz_folder, QWidget* parent)
    : QDialog(parent), quiz_folder_(std::move(quiz_folder)) {
  // A replaceable error report; by default the program's message box.
  ShowError = [](const QString& t1, const QString& t2) { TMsgForm::ShowMsg(TMsgForm::kError, t1, t2); };
  setWindowTitle(tr("Certificate"));
  resize(852, 643);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  btOpen = new QToolButton(this);
  btOpen->setText(tr("Open picture..."));
  btOpen->setToolButtonStyle(Qt::ToolButtonTextOnly);
  lbScale = new QToolButton(this);
  lbScale->setAutoRaise(true);
  lbScale->setCursor(Qt::PointingHandCursor);
  lbScale->setPopupMode(QToolButton::InstantPopup);
  lbScale->setStyleSheet(QStringLiteral("QToolButton { color: black; } QToolButton:hover { color: #800000; }"));
  ppmScale = new QMenu(lbScale);
  for (int tag : {100, 70, 50, 30}) {
    QAction* a = ppmScale->addAction(QStringLiteral("%1%").arg(tag));
    connect(a, &QAction::triggered, this, [this, tag] { SetScale(tag); });
    if (tag == 100) ppmScale->addSeparator();
  }
  lbScale->setMenu(ppmScale);
  top->addWidget(btOpen);
  top->addStretch(1);
  top->addWidget(lbScale);
  layout->addLayout(top);

  auto* body = new QHBoxLayout;
  auto* left = new QWidget(this);
  left->setFixedWidth(201);
  auto* ll = new QVBoxLayout(left);
  ll->setContentsMargins(0, 0, 0, 0);
  CheckListBox = new QListWidget(left);
  for (const QString& caption : {tr("Quiz Title"), tr("User ID"), tr("User Score"), tr("Current Date")}) {
    auto* item = new QListWidgetItem(caption, CheckListBox);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
  }
  // The list is made just tall enough for its four rows.
  CheckListBox->setFixedHeight(CheckListBox->sizeHintForRow(0) * 4 + 6);
  ll->addWidget(CheckListBox);
  pProp = new QWidget(left);
  auto* pl = new QVBoxLayout(pProp);
  pl->setContentsMargins(0, 6, 0, 0);
  cbFontName = new QFontComboBox(pProp);
  cbFontName->setFontFilters(QFontComboBox::ScalableFonts);
  cbFontName->setMaxVisibleItems(20);
  cbFontSize = new TComboBoxLight(pProp);
  cbFontSize->setEditable(true);
  for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 42, 78}) cbFontSize->addItem(QString::number(s));
  btBold = new QToolButton(pProp);
  btItalic = new QToolButton(pProp);
  btUnderline = new QToolButton(pProp);
  const QString letters[] = {QStringLiteral("B"), QStringLiteral("I"), QStringLiteral("U")};
  QToolButton* styles[] = {btBold, btItalic, btUnderline};
  for (int i = 0; i < 3; ++i) {
    styles[i]->setText(letters[i]);
    styles[i]->setCheckable(true);
    QFont f = styles[i]->font();
    f.setBold(i == 0);
    f.setItalic(i == 1);
    f.setUnderline(i == 2);
    styles[i]->setFont(f);
  }
  btBold->setToolTip(tr("Bold"));
  btItalic->setToolTip(tr("Italic"));
  btUnderline->setToolTip(tr("Underline"));
  cbFontColor = new TColorButtonEx(pProp);
  cbFontColor->SetStyle(csNone);
  pl->addWidget(new QLabel(tr("Font"), pProp));
  pl->addWidget(cbFontName);
  pl->addWidget(new QLabel(tr("Size"), pProp));
  pl->addWidget(cbFontSize);
  pl->addWidget(new QLabel(tr("Style"), pProp));
  auto* style_row = new QHBoxLayout;
  for (QToolButton* b : styles) style_row->addWidget(b);
  style_row->addStretch(1);
  pl->addLayout(style_row);
  pl->addWidget(new QLabel(tr("Color"), pProp));
  pl->addWidget(cbFontColor);
  ll->addWidget(pProp);
  ll->addStretch(1);
  pProp->hide();
  body->addWidget(left);

  scene_ = new QGraphicsScene(this);
  ImgView = new QGraphicsView(scene_, this);
  ImgView->setBackgroundBrush(QColor(0x80, 0x80, 0x80));
  ImgView->setRenderHint(QPainter::SmoothPixmapTransform);
  ImgView->setRenderHint(QPainter::TextAntialiasing);
  body->addWidget(ImgView, 1);
  layout->addLayout(body, 1);

  auto* background = new BackgroundItem(this);
  background->setTransformationMode(Qt::SmoothTransformation);
  background_ = background;
  scene_->addItem(background_);
  // Sample texts in the order of the list rows; the date uses the locale's short format.
  const QString samples[] = {QtFromUtf8(quiz_title), QStringLiteral("John Smith"), QStringLiteral("100%"),
                             QLocale().toString(QDate::currentDate(), QLocale::ShortFormat)};
  for (int i = 0; i < 4; ++i) {
    // Layers, the rows of CheckListBox and CertificateFields all use the same index 0 to 3.
    Layers[static_cast<std::size_t>(i)] = new TCTextLayer(this);
    Layers[static_cast<std::size_t>(i)]->Text = samples[i].toStdString();
    Layers[static_cast<std::size_t>(i)]->setZValue(1 + i);
    scene_->addItem(Layers[static_cast<std::size_t>(i)]);
    Layers[static_cast<std::size_t>(i)]->Render();
  }
  RubberBand = new TCertificateBand(this);
  scene_->addItem(RubberBand);

  connect(btOpen, &QToolButton::clicked, this, &TCertificateForm::ChoosePicture);
  // A click on a checkbox can fire both signals. ListItemClicked tolerates this, since SelectLayer
  // returns early for the layer already selected.
  connect(CheckListBox, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (!showing_) ListItemClicked(CheckListBox->row(item));
  });
  connect(CheckListBox, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    if (!showing_) ListItemClicked(CheckListBox->row(item));
  });
  // Each change on the panel rewrites the whole selected field from the panel's current state.
  connect(cbFontName, &QFontComboBox::currentFontChanged, this, [this] { ApplyFieldProperties(); });
  connect(cbFontSize, &QComboBox::currentTextChanged, this, [this] { ApplyFieldProperties(); });
  for (QToolButton* b : styles) connect(b, &QToolButton::toggled, this, [this] { ApplyFieldProperties(); });
  cbFontColor->OnColorSelected = [this] { ApplyFieldProperties(); };
  SetScale(100);
}

TCertificateForm::~TCertificateForm() = default;

void TCertificateForm::SetScale(int percent) {
  // Only the view is scaled, so the scene and every field stay in the picture's pixels at any
  // zoom.
  ImgView->setTransform(QTransform::fromScale(percent / 100.0, percent / 100.0));
  lbScale->setText(QStringLiteral("%1%").arg(percent));
}

void TCertificateForm::SetPicture(const QImage& image) {
  picture_ = image.convertToFormat(QImage::Format_RGB32);
  // This flag makes SaveCertificate encode the new picture as JPEG instead of copying the source
  // file.
  picture_changed_ = true;
  background_->setPixmap(QPixmap::fromImage(picture_));
  scene_->setSceneRect(QRectF(QPointF(0, 0), QSizeF(picture_.size())));
}

void TCertificateForm::ChoosePicture() {
  const QString file = QFileDialog::getOpenFileName(this, tr("Open"), QString(),
                                                    QStringLiteral("Image Files (*.jpg *.gif *.png *.bmp)"));
  if (file.isEmpty()) return;
  QImageReader reader(file);
  const QImage image = reader.read();
  if (image.isNull()) {
    ShowError(tr("Cannot open picture."), file);
    return;
  }
  SetPicture(image);
}

void TCertificateForm::LoadCertificate() {
  Bitmap32 bitmap;
  const std::filesystem::path picture = CertificateSourceFile(quiz_folder_, "certificate.jpg");
  // A failed load is recorded so that SaveCertificate does not copy the source picture. A null
  // picture leaves the scene at 600 x 400.
  picture_failed_ = !LoadJpegIntoBitmap(bitmap, picture.string());
  picture_ = ImageFromBitmap(bitmap);
  picture_changed_ = false;
  background_->setPixmap(QPixmap::fromImage(picture_));
  scene_->setSceneRect(QRectF(QPointF(0, 0), QSizeF(picture_.isNull() ? QSize(600, 400) : picture_.size())));

  CertificateFields fields;
  // The fields are seeded from the layers, so ReadCertificateXml starts from their current
  // placement.
  for (std::size_t i = 0; i < 4; ++i) fields[i] = Layers[i]->Field;
  try {
    ReadCertificateXml(ReadFileBytes(CertificateSourceFile(quiz_folder_, "certificate.xml")), fields);
  } catch (const Error&) {
    // Without a readable file the fields keep their first placement.
  }
  // Guarded so that setCheckState's itemChanged does not reach ListItemClicked and select layers
  // while loading.
  showing_ = true;
  for (std::size_t i = 0; i < 4; ++i) {
    Layers[i]->Field = fields[i];
    Layers[i]->Render();
    CheckListBox->item(static_cast<int>(i))->setCheckState(fields[i].visible ? Qt::Checked : Qt::Unchecked);
  }
  showing_ = false;
}

bool TCertificateForm::SaveCertificate() {
  bool changed = false;
  // Saving always targets the quiz folder itself, while loading goes through
  // CertificateSourceFile.
  const std::filesystem::path picture = quiz_folder_ / "certificate.jpg";
  std::error_code ec;
  if (picture_changed_ && !picture_.isNull()) {
    if (!SaveBitmapAsJpeg(BitmapFromImage(picture_), picture.string())) {
      ShowError(tr("Cannot save the certificate."), QtFromUtf8(picture.string()));
      return false;
    }
    changed = true;
  } else if (!picture_failed_ && !std::filesystem::exists(picture, ec)) {
    // The installed picture as it is: encoding it again would only lose quality. A picture that
    // failed to load is left alone rather than replaced by an empty one.
    try {
      // The copy happens only when the quiz folder has no picture yet. A failed exists() check
      // counts as missing.
      WriteFileAtomic(picture, ReadFileBytes(CertificateSourceFile(quiz_folder_, "certificate.jpg")));
      changed = true;
    } catch (const Error& e) {
      ShowError(tr("Cannot save the certificate."), QString::fromUtf8(e.what()));
      return false;
    }
  }
  CertificateFields fields;
  for (std::size_t i = 0; i < 4; ++i) fields[i] = Layers[i]->Field;
  const std::string text = WriteCertificateXml(fields);
  const std::filesystem::path target = quiz_folder_ / "certificate.xml";
  bool existed = false;
  // The old text is read before the write replaces it, so the result can tell whether anything
  // changed.
  const std::string before = ReadIfExists(target, existed);
  try {
    WriteFileAtomic(target, text);
  } catch (const Error& e) {
    ShowError(tr("Cannot save the certificate."), QString::fromUtf8(e.what()));
    return false;
  }
  // The XML is rewritten every time, but false comes back only when no picture was written and an
  // existing file already held exactly this text. Then Execute leaves the quiz unmodified.
  return changed || !existed || before != text;
}

void TCertificateForm::SelectLayer(TCTextLayer* layer) {
  if (layer == selected_) return;
  // The viewport is repainted so the area of the old band is cleared after the band is hidden.
  if (RubberBand->Layer()) {
    RubberBand->Attach(nullptr);
    RubberBand->hide();
    ImgView->viewport()->update();
  }
  selected_ = layer;
  if (selected_) {
    RubberBand->Attach(selected_);
    RubberBand->show();
  }
  ShowFieldProperties();
}

void TCertificateForm::ShowFieldProperties() {
  showing_ = true;
  if (!selected_) {
    CheckListBox->clearSelection();
    // NoUpdate moves the current row to none without touching the selection model.
    CheckListBox->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
    pProp->hide();
    showing_ = false;
    return;
  }
  const std::size_t index =
      static_cast<std::size_t>(std::find(Layers.begin(), Layers.end(), selected_) - Layers.begin());
  CheckListBox->setCurrentRow(static_cast<int>(index));
  const TCertificateField& f = selected_->Field;
  cbFontName->setCurrentFont(QFont(QtFromUtf8(f.font_name)));
  // A font missing here shows as its substitute; the field keeps its own name unless the author
  // picks another font.
  shown_font_ = cbFontName->currentFont().family();
  cbFontSize->setCurrentText(QString::number(f.font_size));
  btBold->setChecked(f.style & kCertBold);
  btItalic->setChecked(f.style & kCertItalic);
  btUnderline->setChecked(f.style & kCertUnderline);
  cbFontColor->SetSelectedColor(f.color);
  pProp->show();
  showing_ = false;
}

void TCertificateForm::ApplyFieldProperties() {
  if (showing_ || !selected_) return;
  TCertificateField& f = selected_->Field;
  const QString family = cbFontName->currentFont().family();
  // Example: the field names a font missing here, and the combo shows a substitute S, which is
  // also in shown_font_. A size change then keeps the old font_name; only picking a family other
  // than S writes it.
  if (family != shown_font_) {
    f.font_name = family.toStdString();
    shown_font_ = family;
  }
  bool ok = false;
  const int size = cbFontSize->currentText().trimmed().toInt(&ok);
  // Size text that is not a positive integer, such as "0" or "1a", leaves the field's size
  // unchanged.
  if (ok && size > 0) f.font_size = size;
  f.style =
      static_cast<std::uint8_t>((btBold->isChecked() ? kCertBold : 0) | (btItalic->isChecked() ? kCertItalic : 0) |
                                (btUnderline->isChecked() ? kCertUnderline : 0));
  f.color = cbFontColor->SelectedColor() & 0xFFFFFF;
  selected_->Render();
  // Attaching again resynchronises the band, since Render may have changed the field's box.
  RubberBand->Attach(selected_);
}

void TCertificateForm::LayerChanged(TCTextLayer* layer) {
  layer->Render();
  // The band follows only when it is attached to this layer.
  if (RubberBand->Layer() == layer) RubberBand->Sync();
}

void TCertificateForm::ListItemClicked(int row) {
  if (row < 0 || row >= 4) return;
  TCTextLayer* layer = Layers[static_cast<std::size_t>(row)];
  const bool checked = CheckListBox->item(row)->checkState() == Qt::Checked;
  // Checking a field shows and selects it; unchecking hides it and clears the selection.
  layer->Field.visible = checked;
  layer->setVisible(checked);
  if (checked) {
    SelectLayer(layer);
  } else {
    SelectLayer(nullptr);
  }
}

bool TCertificateForm::Execute(TQuiz& quiz, QWidget* parent) {
  TCertificateForm form(quiz.Settings.Title, quiz.QuizFolder, parent);
  // The designer opens at 70%, while the constructor's default is 100%.
  form.SetScale(70);
  form.LoadCertificate();
  form.exec();
  form.SelectLayer(nullptr);
  // The files travel in the project file: a change must reach the next save.
  if (!form.SaveCertificate()) return false;
  // The quiz is marked modified only when SaveCertificate reports a written picture or changed
  // XML.
  quiz.SetModified(true);
  return true;
}

}  // namespace zv
