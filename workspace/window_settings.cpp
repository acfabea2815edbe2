/*
 * Moves the main window's placement between the settings record and a widget.
 * LoadSettingsOrDefaults fills the record, ApplyWindowSettings places the window from it, and
 * StoreWindowSettings writes the placement back.
 */
#include "workspace/window_settings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace zv {

void LoadSettingsOrDefaults(const Registry& registry, TSettingsData& data) {
  if (LoadSettings(registry, data)) return;
  const QScreen* screen = QGuiApplication::primaryScreen();
  // With no primary screen, the defaults use a width of 1024.
  SetDefaultSettings(screen ? screen->geometry().width() : 1024, data);
}

void ApplyWindowSettings(QWidget& window, const TSettingsData& data) {
  const TSettingsData::Bounds& b = data.WindowBounds;
  const int width = b.Right - b.Left;
  const int height = b.Bottom - b.Top;
  // Example: Left 100 and Right 900 give a width of 800. Zero or inverted bounds leave the
  // geometry unchanged.
  if (width > 0 && height > 0) window.setGeometry(b.Left, b.Top, width, height);
  if (data.WindowState == TWindowState::Maximized) window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

void StoreWindowSettings(const QWidget& window, TSettingsData& data) {
  const Qt::WindowStates state = window.windowState();
  if (state & Qt::WindowMinimized) return;
  if (state & Qt::WindowMaximized) {
    data.WindowState = TWindowState::Maximized;
    return;
  }
  data.WindowState = TWindowState::Normal;
  const QRect g = window.geometry();
  // Right and bottom are stored as x + width and y + height, the inverse of the subtraction on
  // apply.
  data.WindowBounds = {g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

}  // namespace zv
