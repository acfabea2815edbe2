#pragma once
// The main window's placement kept in the settings record: restored at start, stored at close.

#include "document/environment/settings_data.h"

class QWidget;

namespace zv {

class Registry;

// Reads the record; when that fails, the defaults for the primary screen's width.
void LoadSettingsOrDefaults(const Registry& registry, TSettingsData& data = SettingsData);
// Bounds (left, top, right and bottom, the last two exclusive) and the maximised state.
void ApplyWindowSettings(QWidget& window, const TSettingsData& data = SettingsData);
// A minimised window stores nothing; a maximised one only its state, keeping the normal bounds.
void StoreWindowSettings(const QWidget& window, TSettingsData& data = SettingsData);

}  // namespace zv
