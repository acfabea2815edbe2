#pragma once
// The Help menu: the help pages shipped beside the program (opened in the user's browser) and the
// program's web pages.

#include <QString>
#include <functional>

class QAction;
class QMenu;

namespace zv {

// The topics the menu opens.
inline constexpr const char* kHelpIndexTopic = "introduction.html";
inline constexpr const char* kHelpHotkeysTopic = "hotkeys.htm";

// The program's web pages; the version check carries the query "version=2.00".
inline constexpr const char* kSamplesPage = "https://zentrova.example/samples/";
inline constexpr const char* kTutorialsPage = "https://zentrova.example/tutorials/";
inline constexpr const char* kCustomerAreaPage = "https://zentrova.example/customer/login.php";
inline constexpr const char* kSupportPage = "https://zentrova.example/support/";
inline constexpr const char* kForumsPage = "https://zentrova.example/forum/";
inline constexpr const char* kVersionCheckPage = "https://zentrova.example/version.php?version=2.00";

struct THelpMenu {
  QAction* itIndex = nullptr;  // F1
  QAction* itSamples = nullptr;
  QAction* itTutorials = nullptr;
  QAction* itHotkeys = nullptr;
  QAction* itCustomerArea = nullptr;  // hidden
  QAction* itSupport = nullptr;
  QAction* itForums = nullptr;
  QAction* itCheckVersion = nullptr;
  QAction* itAbout = nullptr;
};

// Fills `menu` with the items in order. A page that cannot be opened is reported in a message box.
// "About" runs `about`.
THelpMenu BuildHelpMenu(QMenu* menu, std::function<void()> about);

// Opens a help topic, or tells the author that it cannot be opened.
void OpenHelpTopic(const char* topic);

}  // namespace zv
