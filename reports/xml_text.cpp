/*
 * Reads element text with pugixml. FindDescendant returns the first element whose name matches
 * exactly anywhere below a node, skipping non-element nodes. NodeText joins only the direct text
 * and CDATA children, so text inside nested elements is left out.
 */
#include "reports/xml_text.h"

#include <cstring>

namespace zv {

pugi::xml_node FindDescendant(pugi::xml_node parent, const char* name) {
  // A null parent gives back a null node, which DescendantText tests for.
  if (!parent) return {};
  return parent.find_node(
      [name](pugi::xml_node n) { return n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0; });
}

std::string NodeText(pugi::xml_node node) {
  std::string text;
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
  }
  return text;
}

std::string DescendantText(pugi::xml_node parent, const char* name) {
  const pugi::xml_node node = FindDescendant(parent, name);
  return node ? NodeText(node) : std::string();
}

}  // namespace zv
