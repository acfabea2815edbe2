/*
 * Turns a quiz XML into a revision snapshot and reads question rows back from one.
 * BuildRevisionXml parses the quiz, prunes "general", category, question and answer attributes,
 * strips format tags from every text and attribute with StripTagsBelow, then serialises with a
 * hand-written UTF-8 declaration. ReadRevisionItems parses the same format and yields one row per
 * question item. Both parse with kParseOptions, so CR paragraph breaks survive the round trip.
 */
#include "reports/revision_xml.h"

#include <cstring>
#include <pugixml.hpp>
#include <sstream>

#include "document/text/text_helpers.h"
#include "platform/error.h"
#include "reports/xml_text.h"

namespace zv {

namespace {

// A single left-to-right pass, so "&amp;lt;" becomes "&lt;", not "<"; a second call is needed to
// go further. Other entities pass through unchanged.
std::string UnescapeMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text.substr(i, 5) == "&amp;") {
      out += '&';
      i += 5;
    } else if (text.substr(i, 4) == "&lt;") {
      out += '<';
      i += 4;
    } else if (text.substr(i, 4) == "&gt;") {
      out += '>';
      i += 4;
    } else {
      out += text[i++];
    }
  }
  return out;
}

// The format tags are stripped in their escaped form on each value as the writer would escape it,
// so texts and attribute values lose them alike (the writer leaves '>' unescaped in attributes). The
// author's own "<", ">" and "&" come as entities in player HTML: once the tags are gone they are text.
std::string StripValueTags(const char* value) {
  // Without a '<' there is no tag to strip, so one unescape is enough. Otherwise the first
  // UnescapeMarkup undoes HtmlEscape and the second turns the author's entities into characters,
  // e.g. "&amp;lt;" to "&lt;" to "<".
  if (!std::strchr(value, '<')) return UnescapeMarkup(value);
  return UnescapeMarkup(UnescapeMarkup(StripEscapedTags(HtmlEscape(value, false))));
}

// Recurses into element children, rewriting both text and CDATA nodes and every attribute value.
void StripTagsBelow(pugi::xml_node node) {
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
      child.set_value(StripValueTags(child.value()).c_str());
    } else if (child.type() == pugi::node_element) {
      for (pugi::xml_attribute a = child.first_attribute(); a; a = a.next_attribute()) {
        a.set_value(StripValueTags(a.value()).c_str());
      }
      StripTagsBelow(child);
    }
  }
}

void KeepAttributes(pugi::xml_node node, std::initializer_list<const char*> keep) {
  // The next attribute is taken before remove_attribute, because the removed handle no longer
  // leads anywhere.
  for (pugi::xml_attribute a = node.first_attribute(); a;) {
    const pugi::xml_attribute next = a.next_attribute();
    bool kept = false;
    for (const char* name : keep) kept = kept || std::strcmp(a.name(), name) == 0;
    if (!kept) node.remove_attribute(a);
    a = next;
  }
}

void DropAttributes(pugi::xml_node node, std::initializer_list<const char*> drop) {
  // Removes by name; a name the node lacks leaves it unchanged.
  for (const char* name : drop) node.remove_attribute(name);
}

// Paragraph breaks (CR) in texts stay as they are.
constexpr unsigned kParseOptions = pugi::parse_default & ~pugi::parse_eol;

// Collects the serialised document in memory, appending each chunk pugixml hands over.
class StringWriter : public pugi::xml_writer {
 public:
  void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
  std::string text;
};

}  // namespace

std::string BuildRevisionXml(std::string_view quiz_xml) {
  pugi::xml_document doc;
  if (!doc.load_buffer(quiz_xml.data(), quiz_xml.size(), kParseOptions, pugi::encoding_utf8)) {
    throw Error(Msg::RevisionNotBuilt);
  }
  const pugi::xml_node root = doc.document_element();

  if (pugi::xml_node general = FindDescendant(root, "general")) {
    // Every child except "title" elements goes, including text and comment nodes; the sibling is
    // saved before removal.
    for (pugi::xml_node child = general.first_child(); child;) {
      const pugi::xml_node next = child.next_sibling();
      if (!(child.type() == pugi::node_element && std::strcmp(child.name(), "title") == 0)) general.remove_child(child);
      child = next;
    }
  }

  if (const pugi::xml_node categories = FindDescendant(root, "categories")) {
    for (pugi::xml_node category : categories.children()) {
      if (category.type() != pugi::node_element) continue;
      KeepAttributes(category, {"name", "id"});
      // Items are not type-checked: a text node has no children, so the inner loop skips it.
      for (pugi::xml_node item : category.children()) {
        for (pugi::xml_node child : item.children()) {
          if (child.type() != pugi::node_element) continue;
          if (std::strcmp(child.name(), "question") == 0) {
            KeepAttributes(child, {"id"});
          } else if (std::strcmp(child.name(), "answer") == 0) {
            DropAttributes(child, {"feedback", "action", "points"});
          }
        }
      }
    }
  }

  // Tags are stripped after pruning, so removed attributes are never processed.
  StripTagsBelow(doc);
  StringWriter writer;
  // The declaration is written here and pugixml's own is suppressed, so the header text is fixed.
  writer.text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  doc.save(writer, "\t", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
  return writer.text;
}

std::vector<RevisionItem> ReadRevisionItems(std::string_view revision_xml) {
  std::vector<RevisionItem> items;
  pugi::xml_document doc;
  if (!doc.load_buffer(revision_xml.data(), revision_xml.size(), kParseOptions, pugi::encoding_utf8)) {
    return items;
  }
  // When "categories" is missing, the null node's children range is empty and no rows result.
  const pugi::xml_node categories = FindDescendant(doc.document_element(), "categories");
  for (pugi::xml_node category : categories.children()) {
    if (category.type() != pugi::node_element) continue;
    for (pugi::xml_node item : category.children()) {
      if (item.type() != pugi::node_element) continue;
      // Items with no "question" below them give no row; a missing or non-numeric id falls back to
      // 0.
      const pugi::xml_node question = FindDescendant(item, "question");
      if (!question) continue;
      items.push_back(
          {SafeStrToInt(question.attribute("id").value(), 0), DescendantText(item, "type"), NodeText(question)});
    }
  }
  return items;
}

}  // namespace zv
