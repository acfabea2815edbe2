#pragma once
// The small pictures of the audio buttons, drawn by us so they look the same on every desktop.

#include <QIcon>

class QWidget;

namespace zv {

enum class AudioIcon {
  Cut,
  Copy,
  Paste,
  Delete,
  Undo,
  Redo,
  ZoomIn,
  ZoomOut,
  MaxZoom,
  ResetZoom,
  FadeIn,
  FadeOut,
  Play,
  Stop,
  First,
  Last,
  Record,
  Import,
  Speech,
  Remove,
  Edit
};

QIcon MakeAudioIcon(AudioIcon which, int size = 16);

class TToolBtn;
// A flat action button of the audio windows with its picture and hint.
TToolBtn* AudioToolButton(QWidget* parent, AudioIcon icon, const QString& hint, int width, int height);

}  // namespace zv
