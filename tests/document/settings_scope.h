#pragma once
// The run's settings record for one test: it starts as given and whatever the test, or the program
// under it, changes there is put back when the scope ends, however the test ends.

#include "document/environment/settings_data.h"

namespace zv_test {

class SettingsScope {
 public:
  explicit SettingsScope(const zv::TSettingsData& during = {}) : saved_(zv::SettingsData) { zv::SettingsData = during; }
  ~SettingsScope() { zv::SettingsData = saved_; }
  SettingsScope(const SettingsScope&) = delete;
  SettingsScope& operator=(const SettingsScope&) = delete;

 private:
  zv::TSettingsData saved_;
};

}  // namespace zv_test
