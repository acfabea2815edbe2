#include "document/model/grades.h"

#include <algorithm>
#include <system_error>

#include "document/text/text_helpers.h"
#include "document/text/xml_nodes.h"
#include "platform/atomic_file.h"
#include "platform/error.h"

namespace zv {

std::filesystem::path TGrade::GetAudioFileName(const std::filesystem::path& folder) const {
  return folder / ("grade" + std::to_string(Id) + ".mp3");
}

bool TGrade::HasAudio(const std::filesystem::path& folder) const {
  return !folder.empty() && RegularFileExists(GetAudioFileName(folder));
}

TGrade* TGrades::GetItem(int index) const { return index >= 0 && index < Count() ? Items[index].get() : nullptr; }

void TGrades::SetDefaults() {
  AddGrade(0, 24, Text(Msg::GradePoor), Text(Msg::GradePoorMessage));
  AddGrade(25, 49, Text(Msg::GradeFair), Text(Msg::GradeFairMessage));
  AddGrade(50, 74, Text(Msg::GradeGood), Text(Msg::GradeGoodMessage));
  AddGrade(75, 100, Text(Msg::GradeExcellent), Text(Msg::GradeExcellentMessage));
  Selected = 0;
}

void TGrades::Clear() {
  for (int i = Count() - 1; i >= 0; --i) DeleteGrade(i);
  Selected = -1;
}

void TGrades::RemoveGrade(int index) {
  if (!GetItem(index)) return;
  if (Items[index]->HasAudio(Folder)) {
    std::error_code ec;
    std::filesystem::remove(Items[index]->GetAudioFileName(Folder), ec);
  }
  Items.erase(Items.begin() + index);
}

void TGrades::DeleteGrade(int index) {
  TGrade* g = GetItem(index);
  if (!g) return;
  if (index > 0) {
    Items[index - 1]->To = g->To;
  } else if (index + 1 < Count()) {
    Items[index + 1]->From = g->From;
  }
  RemoveGrade(index);
}

void TGrades::SortByFrom() {
  std::stable_sort(Items.begin(), Items.end(), [](const auto& a, const auto& b) { return a->From < b->From; });
}

// Grades that cover every score 0..100 once, as the defaults and every edit through this class keep them.
bool TGrades::CoversAll() const {
  if (Items.empty()) return false;
  int next = 0;
  for (const auto& g : Items) {
    if (g->From != next) return false;
    next = g->To + 1;
  }
  return next == 101;
}

void TGrades::SelectMatching(const std::string& status, int from, int to) {
  for (int i = 0; i < Count(); ++i) {
    if (Items[i]->Status == status && Items[i]->From == from && Items[i]->To == to) {
      Selected = i;
      return;
    }
  }
}

// Grades that the new range swallows or empties are removed without handing their range on: the
// new range takes it, so no two grades overlap afterwards.
void TGrades::MakeRoom(int from, int to, int& split_from, int& split_to) {
  split_from = -1;
  split_to = -1;
  for (int i = Count() - 1; i >= 0; --i) {
    if (Items[i]->From >= from && Items[i]->To <= to) RemoveGrade(i);
  }
  for (auto& g : Items) {
    if (g->From <= from && from <= g->To) {
      if (g->From <= to && to < g->To) {
        split_from = to + 1;
        split_to = g->To;
      }
      g->To = from - 1;
      break;
    }
  }
  for (int i = Count() - 1; i >= 0; --i) {
    TGrade& g = *Items[i];
    if (g.From <= to && to <= g.To) {
      g.From = to + 1;
      break;
    }
  }
  for (int i = Count() - 1; i >= 0; --i) {
    if (Items[i]->To < Items[i]->From) RemoveGrade(i);
  }
}

namespace {
// Makes room for from..to; the upper part of a grade that the new range splits stays a grade of its own.
void MakeRoomKeepingSplit(TGrades& grades, int from, int to) {
  int split_from = -1;
  int split_to = -1;
  grades.MakeRoom(from, to, split_from, split_to);
  if (split_from >= 0 && split_to >= 0 && split_to >= split_from) {
    auto part = std::make_unique<TGrade>();
    part->From = split_from;
    part->To = split_to;
    part->Id = grades.NextId();
    grades.Items.push_back(std::move(part));
  }
}
}  // namespace

void TGrades::AddGrade(int from, int to, const std::string& status, const std::string& message) {
  from = std::clamp(from, 0, 100);
  to = std::clamp(to, 0, 100);
  if (to < from) return;
  MakeRoomKeepingSplit(*this, from, to);
  auto g = std::make_unique<TGrade>();
  g->From = from;
  g->To = to;
  g->Status = status;
  g->Message = message;
  g->Id = NextId();
  Items.push_back(std::move(g));
  SortByFrom();
  SelectMatching(status, from, to);
}

// The edited grade is taken out, room is made for its new range among the others exactly as for
// a new grade, and it goes back in. Grades it no longer touches are left alone, and when the list
// covered 0..100 before, the neighbours close any gap its new range leaves.
void TGrades::EditGrade(int index, const std::string& status, int from, int to) {
  from = std::clamp(from, 0, 100);
  to = std::clamp(to, 0, 100);
  if (to < from || !GetItem(index)) return;
  const bool covered = CoversAll();
  std::unique_ptr<TGrade> edited = std::move(Items[index]);
  Items.erase(Items.begin() + index);
  MakeRoomKeepingSplit(*this, from, to);
  edited->Status = status;
  edited->From = from;
  edited->To = to;
  const TGrade* mine = edited.get();
  Items.push_back(std::move(edited));
  SortByFrom();
  if (covered) {
    Items.front()->From = 0;
    Items.back()->To = 100;
    for (std::size_t i = 0; i + 1 < Items.size(); ++i) {
      TGrade& a = *Items[i];
      TGrade& b = *Items[i + 1];
      if (a.To + 1 >= b.From) continue;
      if (&b == mine) {
        a.To = b.From - 1;
      } else {
        b.From = a.To + 1;
      }
    }
  }
  SelectMatching(status, from, to);
}

std::vector<TGradeRow> TGrades::ListRows() const {
  std::vector<TGradeRow> rows;
  for (int i = 0; i < Count(); ++i) {
    rows.push_back(
        {Items[i]->Status, std::to_string(Items[i]->From) + "%", std::to_string(Items[i]->To) + "%", i == Selected});
  }
  return rows;
}

void TGrades::SaveToXml(pugi::xml_node parent) const {
  if (Items.empty()) return;
  pugi::xml_node grades = parent.append_child("grades");
  for (const auto& g : Items) {
    pugi::xml_node node = grades.append_child("grade");
    AddAttr(node, "id", g->Id);
    AddAttr(node, "from", g->From);
    AddAttr(node, "to", g->To);
    if (g->HasAudio(Folder)) AddAttr(node, "audio", "grade" + std::to_string(g->Id) + ".mp3");
    SetNodeValue(node.append_child("status"), TextToXml(g->Status));
    SetNodeValue(node.append_child("message"), TextToXml(g->Message));
    pugi::xml_node action = node.append_child("action");
    SetNodeValue(action, std::to_string(g->ActionKind));
    AddAttr(action, "swf", g->Swf);
    AddAttr(action, "url", g->Url);
    AddAttr(action, "exe", g->Exe);
  }
}

void TGrades::LoadFromXml(pugi::xml_node element) {
  if (std::string_view(element.name()) != "grades") return;
  std::vector<TGrade*> without_id;
  for (pugi::xml_node node : element.children("grade")) {
    auto g = std::make_unique<TGrade>();
    if (HasAttr(node, "id")) {
      g->Id = IntAttr(node, "id", 0);
      IdCounter = std::max(IdCounter, g->Id);
      // A later grade with an id already taken is renumbered like one without an id.
      const bool taken = std::any_of(Items.begin(), Items.end(), [&g](const auto& other) { return other->Id == g->Id; });
      if (taken) without_id.push_back(g.get());
    } else {
      without_id.push_back(g.get());
    }
    g->From = IntAttr(node, "from", g->From);
    g->To = IntAttr(node, "to", g->To);
    for (pugi::xml_node child : node.children()) {
      const std::string_view name = child.name();
      if (name == "status") {
        g->Status = TextFromXml(child.child_value());
      } else if (name == "message") {
        g->Message = TextFromXml(child.child_value());
      } else if (name == "action") {
        const char* text = child.child_value();
        if (SafeStrToInt(text, 0) != SafeStrToInt(text, 1)) throw Error(Msg::QuizFileDamaged);
        g->ActionKind = SafeStrToInt(text, 0);
        if (pugi::xml_attribute a = AttrIgnoreCase(child, "swf")) g->Swf = WideFromXml(a.value());
        if (pugi::xml_attribute a = AttrIgnoreCase(child, "url")) g->Url = WideFromXml(a.value());
        if (pugi::xml_attribute a = AttrIgnoreCase(child, "exe")) g->Exe = WideFromXml(a.value());
      }
    }
    Items.push_back(std::move(g));
  }
  // A grade stored without an id, or with one an earlier grade holds, gets a fresh one: a shared id would
  // make grades share a sound file.
  for (TGrade* g : without_id) g->Id = NextId();
  Normalize();
}

// Grades from a file may leave 0..100, run backwards or overlap. They are brought into the shape
// every edit keeps, as adding them one by one would: inside 0..100, ordered by their lower bound, and
// a later grade starting after the one before it ends (one it swallows whole is removed).
void TGrades::Normalize() {
  for (auto& g : Items) {
    g->From = std::clamp(g->From, 0, 100);
    g->To = std::clamp(g->To, 0, 100);
    if (g->To < g->From) std::swap(g->From, g->To);
  }
  SortByFrom();
  int covered_to = -1;
  for (int i = 0; i < Count();) {
    TGrade& g = *Items[i];
    if (g.From <= covered_to) g.From = covered_to + 1;
    if (g.From > g.To) {
      RemoveGrade(i);
      continue;
    }
    covered_to = g.To;
    ++i;
  }
}

}  // namespace zv
