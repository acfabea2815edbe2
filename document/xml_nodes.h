#pragma once
// Small pugixml helpers for the document's readers: lookups that ignore case where the stored
// files vary in letter case, and the conversion of 8-bit document texts to and from XML.

#include <cstdint>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "platform/text_codec.h"

namespace zv {

// The first attribute whose name equals `name` ignoring ASCII case; empty when none.
pugi::xml_attribute AttrIgnoreCase(pugi::xml_node node, std::string_view name);

// The first element below `node` (the node itself excluded), depth first in document order, whose
// name equals `name`, exactly or ignoring ASCII case.
pugi::xml_node FindDescendant(pugi::xml_node node, std::string_view name, bool ignore_case = false);

// An 8-bit document text read from XML: UTF-8 to Windows-1252, CR LF and LF turned into CR so
// paragraph breaks survive readers that normalise line ends.
std::string TextFromXml(std::string_view utf8);
// A wide text read from XML: stays UTF-8, line ends become CR as above.
std::string WideFromXml(std::string_view utf8);
// An 8-bit document text for XML.
inline std::string TextToXml(std::string_view cp1252) { return Cp1252ToUtf8(cp1252); }

// The element's own text (its first text child); empty when none.
std::string NodeValue(pugi::xml_node node);
void SetNodeValue(pugi::xml_node node, std::string_view utf8);

// Integer attribute readers: `def` when the attribute is absent, `bad` when it is not a number.
int IntAttr(pugi::xml_node node, std::string_view name, int def, int bad = 0);
bool HasAttr(pugi::xml_node node, std::string_view name);
// "y" (ignoring case) flags of category and question attributes.
bool YesAttr(pugi::xml_node node, std::string_view name);

void AddAttr(pugi::xml_node node, const char* name, std::string_view utf8);
void AddAttr(pugi::xml_node node, const char* name, std::int64_t value);

}  // namespace zv
