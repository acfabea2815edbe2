#include "document/environment/help_topic.h"

#include <string>

#include "document/environment/folders.h"
#include "platform/data_tree.h"
#include "platform/shell_open.h"

namespace zv {

bool ShowHelpTopic(std::string_view topic) {
  const std::size_t hash = topic.find('#');
  const std::string_view page = topic.substr(0, hash);
  if (AppFolders().HelpFolder.empty() || page.empty()) return false;
  // FindIgnoringCase refuses "." and ".." parts, so the page stays inside the help folder.
  const std::string file = FindIgnoringCase(AppFolders().HelpFolder, page);
  if (file.empty()) return false;
  return OpenWithShell(file);
}

}  // namespace zv
