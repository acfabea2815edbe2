#pragma once
// Quiz revisions: the snapshot of a quiz's questions stored each time a quiz that collects results
// is exported, and the question rows read from it.

#include <string>
#include <string_view>
#include <vector>

namespace zv {

// The revision text of a quiz XML written in player mode: "general" keeps only "title"; every
// category keeps only its "name" and "id"; a question keeps only its "id"; an answer drops
// "feedback", "action" and "points". Format tags are removed from texts and attribute values.
// Written as UTF-8 with tab indentation. Throws zv::Error when the quiz XML cannot be read.
std::string BuildRevisionXml(std::string_view quiz_xml);

struct RevisionItem {
  int question_id = 0;
  std::string type;  // "tf", "mc", ...
  std::string text;
};

// One row per question item below "categories" that has a "question" element, in document order.
std::vector<RevisionItem> ReadRevisionItems(std::string_view revision_xml);

}  // namespace zv
