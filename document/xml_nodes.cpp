/*
 * Implements the attribute and element lookups and the XML text conversions. Every name comparison
 * goes through NameEquals, which folds case for ASCII letters only. AttrIgnoreCase first tries
 * pugixml's exact lookup and then falls back to a folded scan. Text read from XML has its line
 * ends reduced to single CRs before any code-page conversion.
 */
#include "document/xml_nodes.h"

#include "document/text_helpers.h"
#include "platform/text_codec.h"

namespace zv {

namespace {

// Compares a node name with `name` without measuring the node name first: most names differ in
// their first characters, and readers look names up thousands of times per document.
bool NameEquals(const char* node_name, std::string_view name, bool ignore_case) {
  // node_name advances in step with name. A shorter node name reaches its terminator, and the `n
  // == '\0'` test then rejects it.
  for (const char c : name) {
    const char n = *node_name++;
    if (n == c) continue;
    // Case is folded by setting bit 0x20, and only for letters. So 'I' matches 'i', but '[' and
    // '{' stay different even though they differ only in that bit.
    if (!ignore_case || n == '\0' || (n | 0x20) != (c | 0x20) || (c | 0x20) < 'a' || (c | 0x20) > 'z') return false;
  }
  // All of name has matched, so the node name must end here too. This keeps "idx" from matching
  // "id".
  return *node_name == '\0';
}

}  // namespace

pugi::xml_attribute AttrIgnoreCase(pugi::xml_node node, std::string_view name) {
  // Our own files write every name in lower case: the exact lookup finds them in one pass.
  char exact[64];
  // A name of 64 characters or more has no room for its terminator, so it skips the exact lookup.
  // The scan below still finds it.
  if (name.size() < sizeof exact) {
    name.copy(exact, name.size());
    exact[name.size()] = '\0';
    if (pugi::xml_attribute a = node.attribute(exact)) return a;
  }
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    if (NameEquals(a.name(), name, true)) return a;
  }
  return {};
}

pugi::xml_node FindDescendant(pugi::xml_node node, std::string_view name, bool ignore_case) {
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    if (NameEquals(child.name(), name, ignore_case)) return child;
    // Each child's subtree is searched before its next sibling, which yields the first match in
    // document order.
    if (pugi::xml_node found = FindDescendant(child, name, ignore_case)) return found;
  }
  return {};
}

std::string WideFromXml(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    // For "a\r\nb", the CR is skipped and the LF becomes a CR, giving "a\rb". A lone CR is kept as
    // it is.
    if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;  // CR LF -> CR
    out.push_back(utf8[i] == '\n' ? '\r' : utf8[i]);
  }
  return out;
}

// Line ends are normalised on the UTF-8 text first, and only then is the code page converted.
std::string TextFromXml(std::string_view utf8) { return Utf8ToCp1252(WideFromXml(utf8)); }

std::string NodeValue(pugi::xml_node node) { return node.child_value(); }

void SetNodeValue(pugi::xml_node node, std::string_view utf8) { node.text().set(std::string(utf8).c_str()); }

int IntAttr(pugi::xml_node node, std::string_view name, int def, int bad) {
  pugi::xml_attribute a = AttrIgnoreCase(node, name);
  if (!a) return def;
  return SafeStrToInt(a.value(), bad);
}

bool HasAttr(pugi::xml_node node, std::string_view name) { return static_cast<bool>(AttrIgnoreCase(node, name)); }

bool YesAttr(pugi::xml_node node, std::string_view name) {
  pugi::xml_attribute a = AttrIgnoreCase(node, name);
  // The attribute name is matched ignoring case, but the value must be exactly "y".
  return a && std::string_view(a.value()) == "y";
}

void AddAttr(pugi::xml_node node, const char* name, std::string_view utf8) {
  node.append_attribute(name).set_value(std::string(utf8).c_str());
}

void AddAttr(pugi::xml_node node, const char* name, std::int64_t value) {
  node.append_attribute(name).set_value(static_cast<long long>(value));
}

}  // namespace zv
