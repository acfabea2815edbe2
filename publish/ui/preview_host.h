#pragma once
// What the preview windows ask of the main window: its message box, the result files, the Design
// page's tabs and its Select button. The main window implements it; tests record the calls. Texts
// are UTF-8, with the same signatures as the main window's other hosts so one override serves both.

#include <string>

namespace zv {

class PreviewHost {
 public:
  virtual ~PreviewHost() = default;
  // A notice box (OK only).
  virtual void ShowNotice(const std::string& text) = 0;
  // A result the player handed over with "save", as UTF-8 text.
  virtual void SaveResultFile(const std::string& result) = 0;
  // The Design page's tabs for the element code clicked in the design preview.
  virtual void BuildDesignTabs(const std::string& element) { (void)element; }
  // Releases the Design page's Select button and ends picking, as its own click would.
  virtual void EndPicking() {}
};

}  // namespace zv
