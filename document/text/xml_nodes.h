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

// While alive, attribute lookups on `node` (AttrIgnoreCase and the readers below) start where the
// previous one ended instead of at the first attribute, same results. For readers of elements with
// many attributes, read in the order they are written; the node must not change meanwhile.
class AttrIndex {
 public:
  explicit AttrIndex(pugi::xml_node node);
  ~AttrIndex();
  AttrIndex(const AttrIndex&) = delete;
  AttrIndex& operator=(const AttrIndex&) = delete;

  pugi::xml_attribute Find(std::string_view name) const;
  pugi::xml_node Node() const { return node_; }
  const AttrIndex* Outer() const { return outer_; }

 private:
  struct Entry {
    const char* name;
    std::size_t size;
    pugi::xml_attribute attr;
  };
  static constexpr int kCapacity = 48;
  pugi::xml_node node_;
  const AttrIndex* outer_;
  Entry entries_[kCapacity];
  int count_ = -1;        // -1: too many attributes or a name twice; lookups use the linear search
  mutable int next_ = 0;  // readers ask in the order the writer wrote: the next lookup starts here
};

// Calls `visit(element)` for each element below `node` (the node itself excluded), depth first in
// document order, until it returns false. Walks without recursion, so no nesting depth of a damaged
// file can exhaust the stack.
template <class Visit>
void ForEachDescendant(pugi::xml_node node, Visit&& visit) {
  pugi::xml_node current = node.first_child();
  while (current) {
    if (current.type() == pugi::node_element && !visit(current)) return;
    if (pugi::xml_node child = current.first_child()) {
      current = child;
      continue;
    }
    while (current != node && !current.next_sibling()) current = current.parent();
    if (current == node) return;
    current = current.next_sibling();
  }
}

// The first element below `node` (the node itself excluded), depth first in document order, whose
// name equals `name`, exactly or ignoring ASCII case.
pugi::xml_node FindDescendant(pugi::xml_node node, std::string_view name, bool ignore_case = false);

// For each of `names`, the element FindDescendant(node, names[i]) finds (exact names), in one pass.
// Returns how many are still missing.
template <std::size_t N>
std::size_t FindFirstDescendants(pugi::xml_node node, const std::string_view (&names)[N], pugi::xml_node (&found)[N],
                                 std::size_t missing = N) {
  if (missing == 0) return 0;
  ForEachDescendant(node, [&](pugi::xml_node element) {
    const std::string_view name = element.name();
    for (std::size_t i = 0; i < N; ++i) {
      if (!found[i] && name == names[i]) {
        found[i] = element;
        --missing;
      }
    }
    return missing > 0;
  });
  return missing;
}

// True when the attributes of `node` are exactly `names`, in this order, with these exact names;
// `attrs` then holds them. Lets readers skip the lookups by name for what our writer wrote.
template <std::size_t N>
bool AttrsExactly(pugi::xml_node node, const char* const (&names)[N], pugi::xml_attribute (&attrs)[N]) {
  pugi::xml_attribute a = node.first_attribute();
  for (std::size_t i = 0; i < N; ++i, a = a.next_attribute()) {
    if (!a || std::string_view(a.name()) != names[i]) return false;
    attrs[i] = a;
  }
  return !a;
}

// An 8-bit document text read from XML: UTF-8 to the system code page, CR LF and LF turned into CR so
// paragraph breaks survive readers that normalise line ends.
std::string TextFromXml(std::string_view utf8);
// A wide text read from XML: stays UTF-8, line ends become CR as above.
std::string WideFromXml(std::string_view utf8);
// An 8-bit document text for XML.
inline std::string TextToXml(std::string_view text) { return AnsiToUtf8(text); }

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
