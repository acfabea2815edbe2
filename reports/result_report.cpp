/*
 * Turns one stored result into an HTML report page, built from template files in a folder.
 * BuildResultReport parses the revision XML (questions and answers) and the result XML (the
 * test-taker's answers), then fills quiz_view.html's pairs from the result's general section. It
 * adds one table row per interaction by finding the revision item with the same question id and
 * rendering its answers through per-type row templates. RowRenderer loads each row template once
 * and reuses it. RenderResultReport writes the page, then copies the template's .gif pictures next
 * to it, since the image tags below point into "img/".
 */
#include "reports/result_report.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <map>
#include <pugixml.hpp>
#include <vector>

#include "document/text/text_helpers.h"
#include "platform/atomic_file.h"
#include "platform/beneath.h"
#include "platform/error.h"
#include "reports/template_parser.h"
#include "reports/xml_text.h"

namespace zv {

namespace fs = std::filesystem;

namespace {

constexpr const char* kRadioOn = "<img src=\"img/radio_on.gif\" border=\"0\">";
constexpr const char* kRadioOff = "<img src=\"img/radio_off.gif\" border=\"0\">";
constexpr const char* kCheckOn = "<img src=\"img/check_on.gif\" border=\"0\">";
constexpr const char* kCheckOff = "<img src=\"img/check_off.gif\" border=\"0\">";
constexpr const char* kCorrectMark = "<img src=\"img/user_answ.gif\" border=\"0\">";

std::string Escaped(pugi::xml_node parent, const char* name) { return HtmlEscape(DescendantText(parent, name)); }

std::string Attr(pugi::xml_node node, const char* name) { return node.attribute(name).value(); }

// Only element nodes are returned, so text and comment nodes between answers never become entries;
// a null name takes every element.
std::vector<pugi::xml_node> Children(pugi::xml_node parent, const char* name = nullptr) {
  std::vector<pugi::xml_node> out;
  for (pugi::xml_node child : parent.children()) {
    if (child.type() == pugi::node_element && (!name || std::strcmp(child.name(), name) == 0)) out.push_back(child);
  }
  return out;
}

// A verdict becomes a class name too; anything but letters, digits, '_' and '-' is dropped there.
std::string ClassName(std::string_view text) {
  std::string out;
  // A verdict of "In progress!" becomes the class "Inprogress"; the visible text is escaped
  // separately and keeps every character.
  for (char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-') out += c;
  }
  return out;
}

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Only a to z change, so UTF-8 bytes of a caption pass through untouched.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// Keeps one parser per template file name, loaded from the folder on first use, so a question with
// many rows reads its template once.
class RowRenderer {
 public:
  explicit RowRenderer(const fs::path& folder) : folder_(folder) {}

  // Renders the template with the pairs given, in that order.
  std::string Row(const char* file, std::initializer_list<std::pair<const char*, std::string>> pairs) {
    TTemplateParser& parser = Parser(file);
    // The cached parser still holds the previous row's pairs; without clearing, a pair missing
    // from this row would show the last row's value.
    parser.ClearPairs();
    for (const auto& [name, value] : pairs) parser.AddPair(name, value);
    return parser.Render();
  }

 private:
  TTemplateParser& Parser(const char* file) {
    auto it = parsers_.find(file);
    if (it == parsers_.end()) {
      it = parsers_.emplace(file, TTemplateParser()).first;
      it->second.LoadTemplate(folder_ / file);
    }
    return it->second;
  }

  fs::path folder_;
  std::map<std::string, TTemplateParser> parsers_;
};

struct QuizAnswers {
  std::vector<pugi::xml_node> list;  // the item's answers in order

  // Returns a null node when no answer has the id; with duplicate ids the first one wins.
  pugi::xml_node ById(const std::string& id) const {
    for (pugi::xml_node a : list) {
      if (Attr(a, "id") == id) return a;
    }
    return {};
  }
  // 1-based position of the answer, 0 when it is not one of them.
  int Position(pugi::xml_node answer) const {
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i] == answer) return static_cast<int>(i) + 1;
    }
    return 0;
  }
};

// One row of a true/false, single-answer, multiple-answer or word-bank question; empty when the
// quiz has no such answer.
std::string ChoiceRow(RowRenderer& rows, const char* file, const std::string& type, pugi::xml_node given,
                      const QuizAnswers& quiz, bool with_response) {
  // given is the test-taker's copy of an answer, matched to the quiz answer by id, so an answer
  // deleted from the revision yields no row.
  const pugi::xml_node answer = quiz.ById(Attr(given, "id"));
  if (!answer) return {};
  const bool chosen = Attr(given, "userresponse") == "y";
  const bool correct = Attr(answer, "correct") == "y";
  // An unchosen answer stays black; a chosen one is green when it is correct and red when it is
  // not.
  const char* color = !chosen ? "black" : correct ? "green" : "red";
  // The mark shows the right answers whether or not the test-taker picked them.
  const std::string mark = correct ? kCorrectMark : "&nbsp;";
  const std::string text = HtmlEscape(NodeText(answer));
  if (!with_response) return rows.Row(file, {{"correct", mark}, {"color", color}, {"txt", text}});
  // Multiple-answer questions show check boxes; true/false and single-answer questions show radio
  // buttons.
  const char* response = type == "mr" ? (chosen ? kCheckOn : kCheckOff) : (chosen ? kRadioOn : kRadioOff);
  return rows.Row(file, {{"userresponse", response}, {"correct", mark}, {"color", color}, {"txt", text}});
}

std::string AnswerRows(RowRenderer& rows, const std::string& type, pugi::xml_node interaction, pugi::xml_node item) {
  const std::vector<pugi::xml_node> given = Children(FindDescendant(interaction, "answers"));
  QuizAnswers quiz{Children(item, "answer")};
  std::string out;
  if (type == "tf" || type == "mc" || type == "mr") {
    // The row template is named after the type, so "mc" uses "mc.html".
    const std::string file = type + ".html";
    for (pugi::xml_node g : given) out += ChoiceRow(rows, file.c_str(), type, g, quiz, true);
  } else if (type == "wb") {
    std::string others;
    for (pugi::xml_node g : given) {
      if (Attr(g, "userresponse") == "y") {
        out += ChoiceRow(rows, "wb_head.html", type, g, quiz, false);
      } else {
        others += ChoiceRow(rows, "wb.html", type, g, quiz, false);
      }
    }
    out += others;
  } else if (type == "odd") {
    // The right order is the order of the quiz's answers; ids stay with an answer when the author
    // moves or deletes answers, so they cannot stand for positions.
    for (std::size_t n = 1; n <= given.size(); ++n) {
      const pugi::xml_node answer = quiz.ById(Attr(given[n - 1], "id"));
      if (!answer) continue;
      // Row n is the n-th answer in the order the test-taker gave. With quiz answers A, B, C given
      // as B, A, C, B is at quiz position 2 on row 1 (red), A at position 1 on row 2 (red), and C
      // on row 3 is green.
      const char* color = quiz.Position(answer) == static_cast<int>(n) ? "green" : "red";
      out +=
          rows.Row("odd.html", {{"index", std::to_string(n)}, {"color", color}, {"txt", HtmlEscape(NodeText(answer))}});
    }
  } else if (type == "mdd") {
    for (std::size_t n = 1; n <= given.size(); ++n) {
      // idc is the counterpart the test-taker paired with this choice; the row is green when it
      // equals the choice's own idc.
      const std::string given_idc = Attr(given[n - 1], "idc");
      const pugi::xml_node choice = quiz.ById(Attr(given[n - 1], "id"));
      if (!choice) continue;
      const char* color = given_idc == Attr(choice, "idc") ? "green" : "red";
      // The match the test-taker paired with this choice, and the row where that match's own choice stands.
      pugi::xml_node match;
      // The first quiz answer whose own idc is the paired one is the match whose text is shown.
      for (pugi::xml_node a : quiz.list) {
        if (Attr(a, "idc") == given_idc) {
          match = a;
          break;
        }
      }
      std::string row_of_match, match_text;
      if (match) {
        match_text = HtmlEscape(NodeText(match));
        // row_of_match is the 1-based row where that match's own choice was given, and stays empty
        // when it was not given.
        for (std::size_t m = 0; m < given.size(); ++m) {
          if (Attr(given[m], "id") == Attr(match, "id")) {
            row_of_match = std::to_string(m + 1);
            break;
          }
        }
      }
      out += rows.Row("mdd.html", {{"id", std::to_string(n)},
                                   {"color", color},
                                   {"choice", HtmlEscape(Attr(choice, "match"))},
                                   {"idc", row_of_match},
                                   {"match", match_text}});
    }
  } else if (type == "ed") {
    const pugi::xml_node response = FindDescendant(interaction, "userresponse");
    const std::string typed = response ? NodeText(response) : std::string();
    bool accepted = false;
    // Typed text is accepted only when it equals an answer's text byte for byte, with no trimming
    // or case folding. With no response node it is never accepted.
    for (pugi::xml_node a : quiz.list) accepted = accepted || (response && NodeText(a) == typed);
    out += rows.Row("ed_head.html", {{"userresponse", HtmlEscape(typed)}, {"color", accepted ? "green" : "red"}});
    // Every accepted answer is listed under the test-taker's text.
    for (pugi::xml_node a : quiz.list) out += rows.Row("ed.html", {{"txt", HtmlEscape(NodeText(a))}});
  } else if (type == "cz") {
    const pugi::xml_node click = FindDescendant(interaction, "userresponse");
    // The first answer holds the click area. pugixml returns empty values for attributes of a null
    // node, so a missing click or area leaves those cells blank.
    const pugi::xml_node area = quiz.list.empty() ? pugi::xml_node() : quiz.list.front();
    out += rows.Row("cz.html", {{"x", HtmlEscape(Attr(click, "x"))},
                                {"y", HtmlEscape(Attr(click, "y"))},
                                {"left", HtmlEscape(Attr(area, "left"))},
                                {"top", HtmlEscape(Attr(area, "top"))},
                                {"right", HtmlEscape(Attr(area, "right"))},
                                {"bottom", HtmlEscape(Attr(area, "bottom"))}});
  }
  return out;
}

std::string TrimmedText(pugi::xml_node node) { return TrimText(NodeText(node)); }

// The revision's item whose question has the id, first in document order.
pugi::xml_node FindItem(pugi::xml_node categories, const std::string& id) {
  for (pugi::xml_node category : Children(categories)) {
    for (pugi::xml_node item : Children(category)) {
      const pugi::xml_node question = FindDescendant(item, "question");
      if (question && TrimText(Attr(question, "id")) == id) return item;
    }
  }
  return {};
}

std::string QuestionRows(RowRenderer& rows, pugi::xml_node interactions, pugi::xml_node categories) {
  std::string out;
  // k counts every interaction, including those without an item, so numbering follows the result's
  // order and a skipped question leaves a gap.
  int k = 0;
  for (pugi::xml_node interaction : Children(interactions)) {
    ++k;
    const pugi::xml_node item = FindItem(categories, TrimmedText(FindDescendant(interaction, "id")));
    // An interaction whose question id no longer exists in the revision produces no row.
    if (!item) continue;
    const std::string verdict = DescendantText(interaction, "result");
    const std::string result = "<span class=\"" + ClassName(verdict) + "\">" + HtmlEscape(verdict) + "</span>";
    std::string points = DescendantText(interaction, "points");
    // Zero points show as an empty cell.
    points = points == "0" ? std::string() : HtmlEscape(points);
    std::string scenario;
    const pugi::xml_node scenario_node = FindDescendant(item, "scenario");
    // The scenario text appears above the question only when the item's scinclude attribute is
    // exactly "1".
    if (Attr(scenario_node, "scinclude") == "1") {
      scenario =
          "<tr><td><div style=\"color: maroon; /* border-bottom:#999999; border-bottom-style:dotted; "
          "border-bottom-width: 1px; width:90%; padding-bottom: 1px */\">" +
          HtmlEscape(NodeText(scenario_node)) + "</div></td></tr>";
    }
    const std::string answers =
        "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" class=\"split\">" +
        AnswerRows(rows, DescendantText(item, "type"), interaction, item) + "</table>";
    out +=
        "<tr><td valign=\"top\" bgcolor=\"#E9E9E9\"><div style=\"text-align: center; font-weight: bold; "
        "margin-top: 2px\"> " +
        std::to_string(k) +
        " </div></td><td><table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" class=\"split\"> " +
        scenario + " <tr><td><b> " + Escaped(item, "question") + " </b></td></tr><tr><td> " + answers +
        " </td></tr></table></td><td valign=\"top\"><div style=\"text-align: center\"> " + result +
        " </div></td><td valign=\"top\"><div style=\"text-align: center\"> " + points + " </div></td></tr>";
  }
  return out;
}

}  // namespace

std::string BuildResultReport(std::string_view revision_xml, std::string_view result_xml,
                              const ReportQuizSettings& settings, const fs::path& template_folder) {
  pugi::xml_document revision, result;
  // Damaged texts leave their parts empty; the page still shows what could be read.
  (void)revision.load_buffer(revision_xml.data(), revision_xml.size(), pugi::parse_default, pugi::encoding_utf8);
  (void)result.load_buffer(result_xml.data(), result_xml.size(), pugi::parse_default, pugi::encoding_utf8);
  const pugi::xml_node revision_general = FindDescendant(revision, "general");
  const pugi::xml_node categories = FindDescendant(revision, "categories");
  const pugi::xml_node general = FindDescendant(result, "general");
  const pugi::xml_node interactions = FindDescendant(result, "interactions");

  RowRenderer rows(template_folder);
  TTemplateParser page;
  page.LoadTemplate(template_folder / "quiz_view.html");
  const std::string title = Escaped(revision_general, "title");
  page.AddPair("html_title", title);
  page.AddPair("title", title);
  const std::string status = DescendantText(general, "status");
  // The status colour is chosen without regard to letter case; anything but passed or failed stays
  // black.
  page.AddPair("color", EqualsIgnoreCase(status, "passed")   ? "green"
                        : EqualsIgnoreCase(status, "failed") ? "red"
                                                             : "black");
  page.AddPair("status", HtmlEscape(status));
  const std::string user = DescendantText(general, "user");
  // A user that is blank after trimming shows as "Anonymous"; otherwise the untrimmed name is
  // escaped.
  page.AddPair("user", TrimText(user).empty() ? std::string("Anonymous") : HtmlEscape(user));
  page.AddPair("userscore", Escaped(general, "userscore"));
  page.AddPair("userpoints", Escaped(general, "userpoints"));
  page.AddPair("timestamp", Escaped(general, "timestamp"));
  // Grade-level quizzes get four empty cells in place of the passing score and points, keeping the
  // header table's shape.
  page.AddPair("passingvalues",
               settings.grade_level
                   ? std::string("<td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td>")
                   : "<td align=\"right\">PASSING SCORE</td><td><div style=\"text-align:center\">:</div></td><td>" +
                         Escaped(general, "passingscore") + "%</td><td>(" + Escaped(general, "passingpoints") +
                         " points)</td>");
  page.AddPair("timeelapsed", Escaped(general, "timeelapsed"));
  const std::string custom = DescendantText(general, "custom");
  // The custom row appears only when the result's custom text is not empty; its caption is
  // uppercased before escaping.
  page.AddPair("customfield", custom.empty()
                                  ? std::string()
                                  : "<tr><td>" + HtmlEscape(AsciiUpper(settings.custom_caption)) +
                                        " </td><td>:</td><td>" + HtmlEscape(custom) +
                                        "</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td></tr>");
  page.AddPair("questions", QuestionRows(rows, interactions, categories));
  return page.Render();
}

void RenderResultReport(std::string_view revision_xml, std::string_view result_xml, const ReportQuizSettings& settings,
                        const fs::path& template_folder, const fs::path& output) {
  // The page is written before the pictures are copied, and copying leaves pictures already in the
  // target folder as they are.
  WriteFileAtomic(output, BuildResultReport(revision_xml, result_xml, settings, template_folder));
  CopyReportPictures(template_folder, output.parent_path(), false);
}

void CopyReportPictures(const fs::path& template_folder, const fs::path& target_folder, bool overwrite) {
  std::error_code ec;
  const fs::path source = template_folder / "img";
  // When the template's img folder is the target's, nothing is copied; an error from equivalent
  // counts as different folders.
  if (fs::equivalent(source, target_folder / "img", ec)) return;
  // The report may be saved into a folder others write: its "img" folder and the pictures in it are
  // reached without following a link, so a link planted there leads no copy elsewhere.
  const UniqueFd base = OpenBaseFolder(target_folder);
  const UniqueFd target = base ? OpenFolderBeneath(base.get(), "img", true) : UniqueFd();
  // When either folder cannot be opened, the page is left without pictures and nothing is
  // reported.
  if (!target) return;
  // Iterating with an error code stops at the first failure instead of throwing.
  for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
    // Only regular files with a .gif extension, compared without regard to case, are copied.
    if (!it->is_regular_file(ec) || AsciiLower(it->path().extension().string()) != ".gif") continue;
    const std::string name = it->path().filename().string();
    struct stat st {};
    // Without overwrite, any entry of that name is skipped, including a symbolic link, which
    // AT_SYMLINK_NOFOLLOW reports as itself.
    if (!overwrite && ::fstatat(target.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) continue;
    CopyFileBeneath(it->path(), target.get(), name);
  }
}

}  // namespace zv
