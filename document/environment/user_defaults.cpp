/*
 * Saves what the author sets as default into the per-user overlay folders that stand beside the
 * installed data folders. CreateOverlayFolder maps an installed folder to its overlay path,
 * creates it and throws when no folder results. The design target and the captions file are both
 * placed through it. CaptionGroupCaption only reshapes text.
 */
#include "document/environment/user_defaults.h"

#include <cctype>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "document/environment/folders.h"
#include "platform/atomic_file.h"
#include "platform/data_tree.h"
#include "platform/error.h"
#include "platform/strings.h"

namespace zv {

namespace {

std::string CreateOverlayFolder(const std::string& installed_folder) {
  const std::string folder = DataOverlayPath(installed_folder);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // Errors from creation are ignored; this check alone decides, so an overlay folder that already
  // exists counts as success.
  if (!std::filesystem::is_directory(folder, ec)) {
    throw Error(Msg::CannotWriteFile, TextF(Msg::CannotWriteFile, {folder}));
  }
  return folder;
}

}  // namespace

std::string UserDesignFolder() { return CreateOverlayFolder(AppFolders().DesignFolder); }

std::string DefaultDesignPresetTarget() { return UserDesignFolder() + "default.zvdesign"; }

void SaveDefaultCaptions(const pugi::xml_document& captions) {
  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  // Only the root element is copied, so the input's own declaration and other top-level nodes give
  // way to the one made here. An empty document saves just the declaration.
  if (pugi::xml_node root = captions.document_element()) doc.append_copy(root);
  std::ostringstream out;
  doc.save(out, "\t", pugi::format_indent | pugi::format_no_empty_element_tags, pugi::encoding_utf8);
  WriteFileAtomic(CreateOverlayFolder(AppFolders().CaptionsFolder) + "default.xml", out.str());
}

std::string CaptionGroupCaption(std::string_view element_name) {
  std::string s(element_name);
  for (char& c : s) {
    if (c == '_') c = ' ';
  }
  // For example, "answer_feedback" becomes "Answer feedback".
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}

}  // namespace zv
