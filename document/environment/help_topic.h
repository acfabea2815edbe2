#pragma once
// Help pages are HTML files in HelpFolder, opened in the user's browser.

#include <string_view>

namespace zv {

// Opens the page of `topic` ("introduction.html"); an anchor after "#" is dropped. False when the
// page does not exist, the topic names something outside the help folder, or nothing could open it.
bool ShowHelpTopic(std::string_view topic);

}  // namespace zv
