/*
 * Fills a template by replacing each "<?=$name?>" placeholder with the value of a pair whose name
 * matches ignoring case; placeholders with no match stay as written. Render uses whatever
 * LoadTemplate and AddPair have set by the time it is called.
 */
#include "reports/template_parser.h"

#include "document/text/text_helpers.h"
#include "platform/atomic_file.h"

namespace zv {

namespace {
constexpr std::string_view kOpen = "<?=$";
constexpr std::string_view kClose = "?>";
}  // namespace

void TTemplateParser::LoadTemplate(const std::filesystem::path& file) { template_ = ReadFileBytes(file); }

void TTemplateParser::AddPair(std::string name, std::string value) {
  pairs_.push_back({std::move(name), std::move(value)});
}

std::string TTemplateParser::Render() const {
  std::string out;
  out.reserve(template_.size());
  std::size_t pos = 0;
  while (pos < template_.size()) {
    const std::size_t open = template_.find(kOpen, pos);
    if (open == std::string::npos) break;
    const std::size_t name_at = open + kOpen.size();
    const std::size_t close = template_.find(kClose, name_at);
    // An opening with no closing after it ends the scan, and the rest is copied unchanged.
    if (close == std::string::npos) break;
    const std::string_view name(template_.data() + name_at, close - name_at);
    const TParamValuePair* found = nullptr;
    // The first match wins, so a later pair with the same name never shows.
    for (const TParamValuePair& pair : pairs_) {
      if (EqualsIgnoreCase(pair.name, name)) {
        found = &pair;
        break;
      }
    }
    if (found) {
      out.append(template_, pos, open - pos);
      out += found->value;
      // Values are not scanned again: "<?=$a?>x" with ("A", "<?=$b?>") gives "<?=$b?>x".
      pos = close + kClose.size();
    } else {
      // Not ours: keep "<?=$" and look for the next placeholder right after it, so a stray opening
      // does not swallow the one that follows.
      out.append(template_, pos, name_at - pos);
      pos = name_at;
    }
  }
  out.append(template_, pos, std::string::npos);
  return out;
}

}  // namespace zv
