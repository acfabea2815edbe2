#include "document/text/xml_nodes.h"

#include <algorithm>
#include <cstring>

#include "document/text/text_helpers.h"
#include "platform/text_codec.h"

namespace zv {

namespace {

// Compares a node name with `name` without measuring the node name first: most names differ in
// their first characters, and readers look names up thousands of times per document.
bool NameEquals(const char* node_name, std::string_view name, bool ignore_case) {
  for (const char c : name) {
    const char n = *node_name++;
    if (n == c) continue;
    if (!ignore_case || n == '\0' || (n | 0x20) != (c | 0x20) || (c | 0x20) < 'a' || (c | 0x20) > 'z') return false;
  }
  return *node_name == '\0';
}

thread_local const AttrIndex* active_index = nullptr;

pugi::xml_attribute LinearAttr(pugi::xml_node node, std::string_view name) {
  // Our own files write every name in lower case: the exact lookup finds them in one pass.
  char exact[64];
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

}  // namespace

AttrIndex::AttrIndex(pugi::xml_node node) : node_(node), outer_(active_index) {
  int n = 0;
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    if (n == kCapacity) {
      n = -1;
      break;
    }
    entries_[n++] = Entry{a.name(), std::strlen(a.name()), a};
  }
  // With a name given twice, "the first one" depends on where a search starts: leave those to
  // the linear search.
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      const Entry &x = entries_[i], &y = entries_[j];
      if (x.size == y.size && std::memcmp(x.name, y.name, x.size) == 0) n = -1;
    }
  }
  count_ = n;
  active_index = this;
}

AttrIndex::~AttrIndex() { active_index = outer_; }

pugi::xml_attribute AttrIndex::Find(std::string_view name) const {
  if (count_ < 0 || name.size() >= 64) return LinearAttr(node_, name);
  for (int k = 0, i = next_; k < count_; ++k, i = i + 1 == count_ ? 0 : i + 1) {
    const Entry& e = entries_[i];
    if (e.size == name.size() && std::memcmp(e.name, name.data(), name.size()) == 0) {
      next_ = i + 1 == count_ ? 0 : i + 1;
      return e.attr;
    }
  }
  for (int i = 0; i < count_; ++i) {
    const Entry& e = entries_[i];
    if (e.size == name.size() && NameEquals(e.name, name, true)) return e.attr;
  }
  return {};
}

pugi::xml_attribute AttrIgnoreCase(pugi::xml_node node, std::string_view name) {
  for (const AttrIndex* index = active_index; index; index = index->Outer()) {
    if (index->Node() == node) return index->Find(name);
  }
  return LinearAttr(node, name);
}

pugi::xml_node FindDescendant(pugi::xml_node node, std::string_view name, bool ignore_case) {
  pugi::xml_node found;
  ForEachDescendant(node, [&](pugi::xml_node element) {
    if (NameEquals(element.name(), name, ignore_case)) found = element;
    return !found;
  });
  return found;
}

std::string WideFromXml(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  // Copies the runs between line ends whole.
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t end = i;
    while (end < utf8.size() && utf8[end] != '\r' && utf8[end] != '\n') ++end;
    out.append(utf8.data() + i, end - i);
    if (end == utf8.size()) break;
    if (utf8[end] == '\r' && end + 1 < utf8.size() && utf8[end + 1] == '\n') {
      i = end + 1;  // CR LF -> CR: the LF is turned into the CR below
      continue;
    }
    out.push_back('\r');
    i = end + 1;
  }
  return out;
}

std::string TextFromXml(std::string_view utf8) {
  // Most texts are plain ASCII: one pass and one allocation instead of two of each.
  std::size_t i = 0;
  while (i < utf8.size() && static_cast<unsigned char>(utf8[i]) < 0x80) ++i;
  if (i < utf8.size()) {
    const bool line_ends = std::any_of(utf8.begin(), utf8.end(), [](char c) { return c == '\r' || c == '\n'; });
    return Utf8ToAnsi(line_ends ? WideFromXml(utf8) : utf8);
  }
  return WideFromXml(utf8);
}

std::string NodeValue(pugi::xml_node node) { return node.child_value(); }

void SetNodeValue(pugi::xml_node node, std::string_view utf8) {
  node.text().set(utf8.empty() ? "" : utf8.data(), utf8.size());
}

int IntAttr(pugi::xml_node node, std::string_view name, int def, int bad) {
  pugi::xml_attribute a = AttrIgnoreCase(node, name);
  if (!a) return def;
  return SafeStrToInt(a.value(), bad);
}

bool HasAttr(pugi::xml_node node, std::string_view name) { return static_cast<bool>(AttrIgnoreCase(node, name)); }

bool YesAttr(pugi::xml_node node, std::string_view name) {
  pugi::xml_attribute a = AttrIgnoreCase(node, name);
  return a && std::string_view(a.value()) == "y";
}

void AddAttr(pugi::xml_node node, const char* name, std::string_view utf8) {
  node.append_attribute(name).set_value(utf8.empty() ? "" : utf8.data(), utf8.size());
}

void AddAttr(pugi::xml_node node, const char* name, std::int64_t value) {
  node.append_attribute(name).set_value(static_cast<long long>(value));
}

}  // namespace zv
