#pragma once
// TCertificateForm: the certificate designer. The background picture with the four fields (quiz
// title, user id, user score, current date) as movable, resizable text layers; each field can be
// switched off and given its font, size, style and colour; another picture can be chosen. Both
// files are saved into the quiz folder when the designer closes.

#include <QDialog>
#include <QGraphicsItem>
#include <QImage>
#include <array>
#include <filesystem>
#include <functional>
#include <string>

#include "document/model/certificate.h"

class QGraphicsPixmapItem;
class QGraphicsScene;
class QGraphicsView;
class QListWidget;
class QMenu;
class QToolButton;
class QFontComboBox;

namespace zv {

class TCertificateForm;
class TColorButtonEx;
class TComboBoxLight;
class TQuiz;

// One certificate field: a line of sample text, never narrower than its text and exactly one text
// line high, drawn centred at the top of its rectangle.
class TCTextLayer : public QGraphicsItem {
 public:
  TCTextLayer(TCertificateForm* form, QGraphicsItem* parent = nullptr);

  std::string Text = "[User Name]";  // UTF-8
  TCertificateField Field;           // font, style, colour, rectangle and visibility
  int TextWidth = 0;
  int TextHeight = 0;

  // Measures the text and sets the rectangle from the field's left, top and right.
  void Render();
  QFont Font() const;
  QRectF Location() const { return {Field.left, Field.top, Field.right - Field.left, Field.bottom - Field.top}; }

  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 protected:
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

 private:
  TCertificateForm* form_;
  int text_x_ = 0;
};

// The frame around the selected field: dragging inside moves the field, the handles on its right
// side resize it (never narrower than the text).
class TCertificateBand : public QGraphicsItem {
 public:
  static constexpr double kHandle = 6;
  explicit TCertificateBand(TCertificateForm* form);

  void Attach(TCTextLayer* layer);
  TCTextLayer* Layer() const { return layer_; }
  // Follows the field's rectangle again.
  void Sync();

  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 protected:
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
  void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;

 private:
  bool OnHandle(QPointF pos) const;
  TCertificateForm* form_;
  TCTextLayer* layer_ = nullptr;
  bool resizing_ = false;
  QPointF grab_;
  QRectF start_;
};

class TCertificateForm : public QDialog {
  Q_OBJECT

 public:
  // Shows the designer for the quiz and saves both files when it closes; true when either changed.
  static bool Execute(TQuiz& quiz, QWidget* parent = nullptr);

  TCertificateForm(const std::string& quiz_title, std::filesystem::path quiz_folder, QWidget* parent = nullptr);
  ~TCertificateForm() override;

  void LoadCertificate();
  // Writes "certificate.xml" into the quiz folder, and "certificate.jpg" when another picture was
  // chosen or the quiz folder has none yet. True when either file changed on disk; a failed write
  // is reported and returns false.
  bool SaveCertificate();
  void SelectLayer(TCTextLayer* layer);
  TCTextLayer* SelectedLayer() const { return selected_; }
  void ShowFieldProperties();
  void ApplyFieldProperties();
  void SetScale(int percent);
  // A new background picture (as the Open button does with a file).
  void SetPicture(const QImage& image);
  const QImage& Picture() const { return picture_; }
  // A field's rectangle moved or resized by the band.
  void LayerChanged(TCTextLayer* layer);

  std::array<TCTextLayer*, 4> Layers{};
  TCertificateBand* RubberBand = nullptr;
  QToolButton* btOpen = nullptr;
  QToolButton* lbScale = nullptr;
  QMenu* ppmScale = nullptr;
  QListWidget* CheckListBox = nullptr;
  QWidget* pProp = nullptr;
  QFontComboBox* cbFontName = nullptr;
  TComboBoxLight* cbFontSize = nullptr;
  QToolButton* btBold = nullptr;
  QToolButton* btItalic = nullptr;
  QToolButton* btUnderline = nullptr;
  TColorButtonEx* cbFontColor = nullptr;
  QGraphicsView* ImgView = nullptr;
  // The error box; replaceable by tests.
  std::function<void(const QString&, const QString&)> ShowError;

 private:
  void ListItemClicked(int row);
  void ChoosePicture();

  std::filesystem::path quiz_folder_;
  QGraphicsScene* scene_ = nullptr;
  QGraphicsPixmapItem* background_ = nullptr;
  QImage picture_;
  bool picture_failed_ = false;   // the picture on file could not be read
  bool picture_changed_ = false;  // the author chose another one
  TCTextLayer* selected_ = nullptr;
  bool showing_ = false;
  QString shown_font_;  // the font box's family as the selected field was shown
};

}  // namespace zv
