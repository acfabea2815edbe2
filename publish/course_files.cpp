#include "publish/course_files.h"

#include <algorithm>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <system_error>

#include "document/environment/folders.h"
#include "document/model/quiz.h"
#include "document/text/text_helpers.h"
#include "platform/atomic_file.h"
#include "platform/data_tree.h"
#include "platform/error.h"
#include "platform/percent_encode.h"
#include "platform/text_codec.h"

namespace zv {
namespace {

// The file as a list of lines joined again with CR LF after every line, as a text list holds it.
std::string ReadTemplateLines(const std::string& path) {
  const std::string bytes = ReadFileBytes(ResolveDataPath(path));
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 16);
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", i);
    if (end == std::string::npos) end = bytes.size();
    out.append(bytes, i, end - i);
    out += "\r\n";
    if (end < bytes.size() && bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ++end;
    i = end + 1;
  }
  return out;
}

// Saves a text as one item of a text list: a final line break follows.
void SaveAsLines(const std::filesystem::path& file, const std::string& text) { WriteFileAtomic(file, text + "\r\n"); }

std::string FileTitle8(const TQuiz& quiz) { return Utf8ToAnsi(quiz.FileTitle); }

bool IsScormCourse(const TQuiz& quiz) {
  return quiz.Settings.ReportingEnabled && quiz.Settings.ReportingMethod == TReportingMethod::Scorm;
}

// The page template of the quiz's reporting method. Both SCORM versions share one page, which the writer tells
// its version (<%QUIZ SCORM VERSION%>).
std::string HtmlTemplateFile(const TQuiz& quiz) {
  if (quiz.Settings.ReportingEnabled && quiz.Settings.ReportingMethod == TReportingMethod::Aicc) {
    return AppFolders().AiccFolder + "template.html";
  }
  if (IsScormCourse(quiz)) return AppFolders().HtmlFolder + "Scorm/template.html";
  return AppFolders().HtmlFolder + "template.html";
}

// The run-time version the SCORM page starts, in the words of the page's zvScormRuntime.
const char* ScormRuntimeName(const TQuiz& quiz) {
  return quiz.Settings.ScoVersion == TScoVersion::Scorm12 ? "scorm12" : "scorm2004";
}

// One CSV field of the AICC files: in double quotes, an embedded quote doubled.
std::string Quoted(const std::string& value) {
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string CsvLine(std::initializer_list<std::string> values) {
  std::string line;
  for (const auto& v : values) {
    if (!line.empty()) line += ',';
    line += Quoted(v);
  }
  return line + "\r\n";
}

// A UTF-8 text with every character beyond ASCII written as a numeric character reference, so that it reads
// the same whatever character set the web server declares for the page. A byte that starts no well-formed
// sequence is taken as a byte of the system code page, as the program's conversions take it.
std::string AsciiWithCharacterReferences(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    const std::size_t length = lead >= 0xF0 && lead <= 0xF4  ? 4
                               : lead >= 0xE0                ? 3
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                                                             : 0;
    char32_t cp = length == 4 ? lead & 0x07 : length == 3 ? lead & 0x0F : lead & 0x1F;
    bool ok = length != 0 && i + length <= text.size();
    for (std::size_t k = 1; ok && k < length; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      ok = (c & 0xC0) == 0x80;
      cp = cp << 6 | (c & 0x3F);
    }
    // Overlong forms, surrogates and code points beyond Unicode are not characters.
    ok = ok && !(length == 3 && cp < 0x800) && !(length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) &&
         !(cp >= 0xD800 && cp <= 0xDFFF);
    if (!ok) {
      cp = CodePageToUnicode(lead, SystemCodePage());
      i += 1;
    } else {
      i += length;
    }
    out += "&#" + std::to_string(static_cast<std::uint32_t>(cp)) + ";";
  }
  return out;
}

// Percent-encodes what may not stand in a URI reference; '/' separates the folders of the package.
std::string UriPath(const std::string& path) { return PercentEncode(path, true); }

// The files directly inside a folder of the data tree, sorted by name.
std::vector<std::filesystem::path> FilesOfDataFolder(const std::string& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(ResolveDataPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

struct ManifestIds {
  std::string manifest, organization, item, resource;
};

// Identifiers of the XML ID form, all different, even when the course and the SCO share a title.
ManifestIds MakeManifestIds(const TQuiz& quiz) {
  std::set<std::string> used;
  auto unique = [&used](std::string id) {
    std::string candidate = id;
    for (int n = 2; used.count(candidate); ++n) candidate = id + "_" + std::to_string(n);
    used.insert(candidate);
    return candidate;
  };
  ManifestIds ids;
  const std::string course = ToXmlId(quiz.Settings.CourseIdentifier);
  ids.manifest = unique(course);
  ids.organization = unique(course + "_ORG");
  const std::string sco = ToXmlId(quiz.Settings.ScoIdentifier);
  ids.item = unique(used.count(sco) ? sco + "_SCO" : sco);
  ids.resource = unique(ids.item + "_RES");
  return ids;
}

void SetManifestLangText(const TQuiz& quiz, pugi::xml_node element, const std::string& text) {
  const char* name = quiz.Settings.ScoVersion == TScoVersion::Scorm12
                         ? "langstring"
                         : (quiz.Settings.ScoVersion == TScoVersion::Scorm2004 ? "string" : nullptr);
  if (!name) return;
  for (pugi::xml_node child : element.children()) {
    if (std::string_view(child.name()) == name) child.text().set(text.c_str());
  }
}

void SetEntries(pugi::xml_node parent, const TQuiz& quiz, const std::string& text, bool lang_text) {
  for (pugi::xml_node entry : parent.children("entry")) {
    if (lang_text) {
      SetManifestLangText(quiz, entry, text);
    } else {
      entry.text().set(text.c_str());
    }
  }
}

void FillLom(const TQuiz& quiz, pugi::xml_node lom) {
  const std::string keyword = quiz.Settings.CourseSubjectIncluded ? quiz.Settings.CourseSubject : std::string();
  for (pugi::xml_node group : lom.children()) {
    const std::string_view g = group.name();
    for (pugi::xml_node b : group.children()) {
      const std::string_view n = b.name();
      if (g == "general") {
        if (n == "title") SetManifestLangText(quiz, b, quiz.Settings.CourseTitle);
        if (n == "catalogentry") SetEntries(b, quiz, quiz.Settings.CourseIdentifier, true);
        if (n == "identifier") SetEntries(b, quiz, quiz.Settings.CourseIdentifier, false);
        if (n == "description") SetManifestLangText(quiz, b, quiz.Settings.CourseDescription);
        if (n == "keyword") SetManifestLangText(quiz, b, keyword);
      } else if (g == "lifecycle") {
        if (n == "version") {
          SetManifestLangText(quiz, b,
                              quiz.Settings.CourseVersionIncluded ? quiz.Settings.CourseVersion : std::string());
        }
      } else if (g == "classification") {
        if (n == "description") SetManifestLangText(quiz, b, quiz.Settings.CourseDescription);
        if (n == "keyword") SetManifestLangText(quiz, b, keyword);
      }
    }
  }
}

void SetAttributeWhenPresent(pugi::xml_node node, const char* name, const std::string& value) {
  if (pugi::xml_attribute a = node.attribute(name)) a.set_value(value.c_str());
}

}  // namespace

std::string ToXmlId(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
        c == '_') {
      out += static_cast<char>(c);
    } else if ((c & 0xC0) != 0x80) {
      out += '_';  // one mark for a whole UTF-8 sequence
    }
  }
  if (out.empty() || !((out[0] >= 'A' && out[0] <= 'Z') || (out[0] >= 'a' && out[0] <= 'z') || out[0] == '_')) {
    out.insert(out.begin(), '_');
  }
  return out;
}

namespace {
// The quiz's title as a page shows it in its tab: without its format tags, in every alphabet, ASCII throughout.
std::string PageTitle(const TQuiz& quiz) {
  return AsciiWithCharacterReferences(HtmlEscape(StripFormatTags(quiz.Settings.Title)));
}
}  // namespace

void WriteHtmlWrapper(const TQuiz& quiz, const BuildContext& context, const std::filesystem::path& file) try {
  std::string text = ReadTemplateLines(HtmlTemplateFile(quiz));
  const std::string n = UriPath(quiz.FileTitle);
  const std::string prefix = context.PreviewBuild ? std::string() : n + "/";
  if (IsScormCourse(quiz)) text = ReplaceAllIgnoreCase(text, "<%QUIZ SCORM VERSION%>", ScormRuntimeName(quiz));
  // The title stands in the page's text, in every alphabet; the paths stand in attribute values and script
  // strings, where percent-encoding keeps every character that could end either ('"', '#', '\\', '<') out. So
  // the page is ASCII throughout and no declared character set can change what it says.
  text = ReplaceAllIgnoreCase(text, "<%QUIZ NAME%>", PageTitle(quiz));
  text = ReplaceAllIgnoreCase(text, "<%QUIZ WIDTH%>", std::to_string(quiz.Settings.Width));
  text = ReplaceAllIgnoreCase(text, "<%QUIZ HEIGHT%>", std::to_string(quiz.Settings.Height));
  text = ReplaceAllIgnoreCase(text, "<%QUIZ BGCOLOR%>", ColorToHtml(RgbToBgr(quiz.Design.PageColor)));
  text = ReplaceAllIgnoreCase(text, "<%QUIZ SWF FILENAME%>", prefix + n + ".swf");
  text = ReplaceAllIgnoreCase(text, "<%QUIZ CONTENT%>", prefix);
  SaveAsLines(file, text);
} catch (const Error& e) {
  throw Error(Msg::HtmlPageNotWritten, e);
}

void WriteScormManifest(const TQuiz& quiz, const std::vector<std::string>& content_files) {
  const std::filesystem::path target = BuildFolder(quiz) / "imsmanifest.xml";
  std::error_code ec;
  std::filesystem::remove(target, ec);  // a failed write must not leave an earlier manifest behind
  try {
    EnsureBuildFolder(quiz);
    const std::string template_file = ResolveDataPath(
        (quiz.Settings.ScoVersion != TScoVersion::Scorm12 ? AppFolders().Scorm13Folder : AppFolders().Scorm12Folder) +
        "imsmanifest.xml");
    const std::string source = ReadFileBytes(template_file);
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(
        source.data(), source.size(), pugi::parse_default | pugi::parse_declaration, pugi::encoding_utf8);
    if (!parsed) {
      throw Error(Msg::CannotReadFile, TextF(Msg::CannotReadFile, {template_file}) + " (" + parsed.description() + ")");
    }
    const ManifestIds ids = MakeManifestIds(quiz);
    const std::string n = quiz.FileTitle;
    pugi::xml_node root = doc.document_element();
    SetAttributeWhenPresent(root, "identifier", ids.manifest);
    for (pugi::xml_node c : root.children()) {
      const std::string_view name = c.name();
      if (name == "metadata") {
        for (pugi::xml_node lom : c.children("lom")) FillLom(quiz, lom);
      } else if (name == "organizations") {
        SetAttributeWhenPresent(c, "default", ids.organization);
        for (pugi::xml_node o : c.children("organization")) {
          SetAttributeWhenPresent(o, "identifier", ids.organization);
          for (pugi::xml_node child : o.children()) {
            const std::string_view cn = child.name();
            if (cn == "title") child.text().set(quiz.Settings.CourseTitle.c_str());
            if (cn != "item") continue;
            SetAttributeWhenPresent(child, "identifier", ids.item);
            SetAttributeWhenPresent(child, "identifierref", ids.resource);
            for (pugi::xml_node t : child.children("title")) t.text().set(quiz.Settings.ScoTitle.c_str());
            // The 2004 content-packaging schema has no mastery score; only SCORM 1.2 carries it.
            if (quiz.Settings.MasteryScoreIncluded && quiz.Settings.ScoVersion == TScoVersion::Scorm12) {
              child.append_child("adlcp:masteryscore").text().set(std::to_string(quiz.Settings.PassingScore).c_str());
            }
          }
        }
      } else if (name == "resources") {
        for (pugi::xml_node r : c.children("resource")) {
          SetAttributeWhenPresent(r, "identifier", ids.resource);
          SetAttributeWhenPresent(r, "href", UriPath(n + ".html"));
          // Each file where the package really holds it: the page and the wrapper at the top, the
          // movies and the rest in the content folder named after the quiz.
          std::vector<std::string> hrefs = {n + ".html", "APIWrapper.js"};
          std::vector<std::string> content = {n + ".swf", "data.swf", "ieupdate.js"};
          for (const auto& f : content_files) {
            if (std::find(content.begin(), content.end(), f) == content.end()) content.push_back(f);
          }
          for (const auto& f : content) hrefs.push_back(n + "/" + f);
          for (const auto& h : hrefs) r.append_child("file").append_attribute("href").set_value(UriPath(h).c_str());
        }
      }
    }
    std::ostringstream out;
    doc.save(out, "\t", pugi::format_indent, pugi::encoding_utf8);
    WriteFileAtomic(target, out.str());
  } catch (const Error& e) {
    std::filesystem::remove(target, ec);
    throw Error(Msg::ManifestNotWritten, e);
  }
}

void WriteAiccFiles(const TQuiz& quiz) {
  const std::filesystem::path w = EnsureBuildFolder(quiz);
  const std::string n = FileTitle8(quiz);
  const std::string i = Utf8ToAnsi(quiz.Settings.QuizId);
  const std::string s = std::to_string(quiz.Settings.PassingScore);
  const std::string base = quiz.FileTitle;
  WriteFileAtomic(w / (base + ".des"), CsvLine({"System_ID", "Title", "Description", "Developer_ID"}) +
                                           CsvLine({i, n, "Korvane Zentrova", "Zeb_ID"}));
  WriteFileAtomic(w / (base + ".cst"), CsvLine({"Block", "Member"}) + CsvLine({"Root", i}));
  std::string crs;
  for (const std::string& line : std::initializer_list<std::string>{
           "[Course]", "Course_ID = " + i, "Course_System = HTML", "Course_Title = " + n, "Level = 1",
           "Max_Fields_CST = 1", "Course_Creator = Korvane Zentrova", "Total_AUs = 1", "Total_Blocks = 0",
           "Version = 1.0", "[Course_Behavior]", "Max_Normal = 99", "[Course_Description]", "Korvane Zentrova"}) {
    crs += line + "\r\n";
  }
  WriteFileAtomic(w / (base + ".crs"), crs);
  WriteFileAtomic(w / (base + ".au"),
                  CsvLine({"System_ID", "type", "command_line", "Max_Time_Allowed", "time_limit_action", "Max_Score",
                           "Core_Vendor", "System_Vendor", "File_name", "Mastery_Score", "Web_Launch", "AU_Password"}) +
                      CsvLine({i, "Quiz", "", "", "", "100", "", "HTML", n + "_main.html", s, "", ""}));
  WriteFileAtomic(w / (base + "_comm.html"), ReadTemplateLines(AppFolders().AiccFolder + "comm.html"));
  WriteFileAtomic(w / (base + "_results.html"), ReadTemplateLines(AppFolders().AiccFolder + "results.html"));
  // The launch page is what the learner's tab shows: it bears the quiz's title like the other pages.
  WriteFileAtomic(w / (base + "_main.html"),
                  ReplaceAllIgnoreCase(ReplaceAllIgnoreCase(ReadTemplateLines(AppFolders().AiccFolder + "main.html"),
                                                            "<%QUIZ SWF FILENAME%>", UriPath(quiz.FileTitle)),
                                       "<%QUIZ NAME%>", PageTitle(quiz)));
}

// Where the in-program player finds it too.
std::vector<std::filesystem::path> EmulatorFiles() { return FilesOfDataFolder("Flash/ruffle/"); }

std::vector<std::filesystem::path> ScormSchemaFiles(TScoVersion sco_version) {
  return FilesOfDataFolder(
      (sco_version == TScoVersion::Scorm12 ? AppFolders().Scorm12Folder : AppFolders().Scorm13Folder) + "Schemas/");
}

void SetManifestDefaults(TQuiz& quiz) {
  quiz.Settings.CourseIdentifier = quiz.Settings.Title;
  quiz.Settings.CourseTitle = quiz.Settings.Title;
  quiz.Settings.ScoIdentifier = quiz.Settings.Title;
  quiz.Settings.ScoTitle = quiz.Settings.Title;
  quiz.Settings.CourseDescription.clear();
  quiz.Settings.CourseSubject.clear();
  quiz.Settings.CourseVersion = "1.0";
  quiz.Settings.CourseVersionIncluded = true;
  quiz.Settings.CourseSubjectIncluded = true;
  quiz.Settings.ScoVersion = TScoVersion::Scorm12;
  quiz.Settings.MasteryScoreIncluded = false;
}

void SetTitle(TQuiz& quiz, const std::string& title) {
  for (std::string* value : {&quiz.Settings.CourseIdentifier, &quiz.Settings.CourseTitle, &quiz.Settings.ScoIdentifier,
                             &quiz.Settings.ScoTitle}) {
    if (*value == quiz.Settings.Title) *value = title;
  }
  quiz.Settings.Title = title;
}

}  // namespace zv
