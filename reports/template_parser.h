#pragma once
// The placeholder engine of the report pages: a template text with placeholders written
// "<?=$name?>" and an ordered list of name/value pairs that fill them.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

struct TParamValuePair {
  std::string name;
  std::string value;
};

class TTemplateParser {
 public:
  // The whole file becomes the template; throws zv::Error when it cannot be read.
  void LoadTemplate(const std::filesystem::path& file);
  void SetTemplate(std::string text) { template_ = std::move(text); }
  void AddPair(std::string name, std::string value);
  void ClearPairs() { pairs_.clear(); }
  // The template with every placeholder that has a pair replaced by its value, names compared
  // ignoring case; when two pairs share a name the first one added wins. The text is scanned once,
  // so a value that itself looks like a placeholder is inserted as it is. Placeholders without a
  // pair stay in the text.
  std::string Render() const;

 private:
  std::string template_;
  std::vector<TParamValuePair> pairs_;
};

}  // namespace zv
