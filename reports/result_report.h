#pragma once
// One stored result as an HTML page: the quiz's title, the test-taker's summary and, for every
// question taken, its text, the answers with what was chosen and what was correct, the verdict and
// the points. Built from the templates of the data tree's "Report/" folder, the result XML and the
// quiz revision the result was taken on.

#include <filesystem>
#include <string>
#include <string_view>

namespace zv {

// What the page takes from the open quiz.
struct ReportQuizSettings {
  // The quiz rates results by grade level, so the page shows no passing score.
  bool grade_level = false;
  // The caption of the custom login field (UTF-8).
  std::string custom_caption;
};

// The page text. Every text taken from the result or the revision is HTML-escaped. Throws
// zv::Error when a template file cannot be read.
std::string BuildResultReport(std::string_view revision_xml, std::string_view result_xml,
                              const ReportQuizSettings& settings, const std::filesystem::path& template_folder);

// Writes the page to `output` and copies the pictures of the templates' "img/" folder into "img/"
// beside it, keeping pictures that are there already. Throws zv::Error when a template cannot be
// read or the page cannot be written.
void RenderResultReport(std::string_view revision_xml, std::string_view result_xml, const ReportQuizSettings& settings,
                        const std::filesystem::path& template_folder, const std::filesystem::path& output);

// Copies every ".gif" of `template_folder`/img into `target_folder`/img, creating it when missing;
// a picture that cannot be copied is left out. With `overwrite` false existing files are kept.
void CopyReportPictures(const std::filesystem::path& template_folder, const std::filesystem::path& target_folder,
                        bool overwrite);

}  // namespace zv
