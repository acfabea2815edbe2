#pragma once
// What the author saves "as default" goes into the per-user overlay of the data tree, which every
// data-tree lookup reads first, so the next new quiz picks it up and the installed tree is never
// written.

#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace zv {

// The overlay counterpart of DesignFolder, created when missing: where presets are saved.
// Throws zv::Error when it cannot be created.
std::string UserDesignFolder();
// Where "Set as default" saves the design: the overlay's "default.zvdesign".
std::string DefaultDesignPresetTarget();

// Saves the captions document as the overlay's "default.xml" of the captions folder (UTF-8, tab
// indentation, full end tags), written atomically. Throws zv::Error when it cannot be written.
void SaveDefaultCaptions(const pugi::xml_document& captions);

// The caption of a captions group in the dialog's tree: its element name with the first letter
// upper case and every "_" as a blank.
std::string CaptionGroupCaption(std::string_view element_name);

}  // namespace zv
