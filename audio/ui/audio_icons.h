#pragma once
// The small pictures of the audio buttons, drawn by us so they look the same on every desktop.

#include <QIcon>

namespace zv {

enum class AudioIcon {
  Cut, Copy, Paste, Delete, Undo, Redo, ZoomIn, ZoomOut, MaxZoom, ResetZoom, FadeIn, FadeOut,
  Play, Stop, First, Last, Record, Import, Speech, Remove, Edit
};

QIcon MakeAudioIcon(AudioIcon which, int size = 16);

}  // namespace zv
