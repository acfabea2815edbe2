#pragma once
// Element lookups shared by the result and revision readers: the first element of a name in a
// depth-first search in document order below a node, and an element's own text.

#include <pugixml.hpp>
#include <string>

namespace zv {

pugi::xml_node FindDescendant(pugi::xml_node parent, const char* name);

// The element's direct text and CDATA children, joined.
std::string NodeText(pugi::xml_node node);

// NodeText of FindDescendant, empty when there is no such element.
std::string DescendantText(pugi::xml_node parent, const char* name);

}  // namespace zv
