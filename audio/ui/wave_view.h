#pragma once
// The audio editor's waveform: the wave with its time ruler, rendered into an image whenever the editor
// redraws, and the selection and cursor painted over it.

#include <QImage>
#include <QWidget>
#include <functional>

namespace zv {

class AudioEditor;

class TWaveView : public QWidget {
  Q_OBJECT

 public:
  TWaveView(AudioEditor& editor, QWidget* parent);

  // Renders the wave and ruler for the editor's current view.
  void RenderWave();
  // Keys go to the window's handler first.
  std::function<bool(QKeyEvent*)> OnKey;
  QSize sizeHint() const override { return QSize(769, 291); }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  AudioEditor& editor_;
  QImage wave_;
};

}  // namespace zv
