#pragma once
// What the Reports page asks of the main window beyond the message box.

#include "reports/reports_host.h"

namespace zv {

class ReportsFrameHost : public ReportsHost {
 public:
  // Shows or hides the main window's tool bar (hidden while editing is locked).
  virtual void ShowMainToolBar(bool visible) = 0;
};

}  // namespace zv
