// Quiz files below format version 2000, or without "quizrevision": fewer settings, a flat list of
// questions under "items" that becomes one category, captions reconciled with today's defaults,
// the design and grades of a new quiz.
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "document/files/quiz_xml_parts.h"
#include "document/model/quiz.h"
#include "document/text/text_helpers.h"
#include "document/text/xml_nodes.h"
#include "platform/error.h"

namespace zv {

namespace {

struct LegacyOptions {
  bool include_all = false;
  int include_count = 0;
  bool randomize = false;
};

void ReadLegacyGeneral(pugi::xml_node general, TQuiz& q, LegacyOptions& options) {
  bool any = false;
  TSettingsRead read;
  for (pugi::xml_node c : general.children()) {
    if (c.type() != pugi::node_element) continue;
    any = true;
    ReadQuizSettings(c, q.Settings, true, read);
    const std::string_view name = c.name();
    if (name == "qoptions") {
      if (pugi::xml_node all = c.child("all")) {
        options.include_all = SafeStrToInt(TrimText(all.child_value()), 0) != 0;
        options.include_count = IntAttr(all, "nrquestions", 0);
        options.randomize = IntAttr(all, "randomize", 0) != 0;
      }
    } else if (name == "login") {
      // Older files only say whether the password is pre-set (else it was checked online).
      if (HasAttr(c, "presetpassword"))
        q.Settings.PasswordMethod =
            IntAttr(c, "presetpassword", 0) != 0 ? TPasswordMethod::Preset : TPasswordMethod::OnlineCheck;
    } else if (name == "exportformat") {
      // Quizzes of older files always start on the first platform.
      q.Settings.StandalonePlatform = TStandalonePlatform::Windows;
    } else if (name == "language") {
      q.MergeLegacyCaptions(c);
    }
  }
  // Old files have no grades of their own: the quiz ends with the four defaults, once.
  if (any) {
    q.Grades.Clear();
    q.Grades.SetDefaults();
  }
  ReadFtpCredential(q);
}

std::vector<pugi::xml_node> ElementChildren(pugi::xml_node node) {
  std::vector<pugi::xml_node> out;
  for (pugi::xml_node c : node.children()) {
    if (c.type() == pugi::node_element) out.push_back(c);
  }
  return out;
}

bool HasItemWithId(const std::vector<pugi::xml_node>& items, const char* id) {
  for (pugi::xml_node item : items) {
    if (std::string_view(item.attribute("id").value()) == id) return true;
  }
  return false;
}

}  // namespace

void ReadLegacyQuizXml(TQuiz& quiz, pugi::xml_node root, pugi::xml_node general) {
  LegacyOptions options;
  if (general) ReadLegacyGeneral(general, quiz, options);
  pugi::xml_node items = FindDescendant(root, "items", true);
  if (!items) throw Error(Msg::QuizFileDamaged);
  const std::vector<pugi::xml_node> questions = ElementChildren(items);
  if (questions.empty()) return;
  TCategory* category = quiz.AddCategory();
  category->IncludeAll = options.include_all;
  category->IncludeCount = options.include_count;
  category->Randomize = options.randomize;
  for (pugi::xml_node item : questions) {
    TQuestion* question = category->AddQuestion();
    question->ReadXml(item);
    quiz.LastQuestionId = std::max(quiz.LastQuestionId, question->Id);
  }
}

void TQuiz::MergeLegacyCaptions(pugi::xml_node language) {
  pugi::xml_document merged;
  pugi::xml_node file_root = merged.append_copy(language);
  pugi::xml_node defaults = Captions.document_element();
  const std::vector<pugi::xml_node> groups = ElementChildren(file_root);
  for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
    pugi::xml_node group = *it;
    pugi::xml_node known = FindDescendant(defaults, group.name());
    if (!known) {
      file_root.remove_child(group);
      continue;
    }
    const std::vector<pugi::xml_node> default_items = ElementChildren(known);
    const std::vector<pugi::xml_node> file_items = ElementChildren(group);
    for (pugi::xml_node item : default_items) {
      if (!HasItemWithId(file_items, item.attribute("id").value())) group.append_copy(item);
    }
    for (pugi::xml_node item : file_items) {
      if (!HasItemWithId(default_items, item.attribute("id").value())) group.remove_child(item);
    }
  }
  Captions.reset();
  Captions.append_copy(file_root);
}

}  // namespace zv
