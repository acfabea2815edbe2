#include "reports/csv_export.h"

#include "document/text_helpers.h"
#include "platform/atomic_file.h"

namespace zv {

namespace {

void AppendField(std::string& out, std::string_view value) {
  if (value.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += value;
    return;
  }
  out += '"';
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

std::string GridCsvText(const QueryTable& table) {
  std::string out;
  for (std::size_t c = 0; c < table.columns.size(); ++c) {
    std::string name = table.columns[c];
    if (const std::size_t at = name.find("R_"); at != std::string::npos) name.erase(at, 2);
    if (c > 0) out += ',';
    AppendField(out, name);
  }
  out += "\r\n";
  for (const auto& row : table.rows) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c > 0) out += ',';
      if (row[c]) AppendField(out, *row[c]);
    }
    out += "\r\n";
  }
  return out;
}

void ExportGridCsv(const QueryTable& table, const std::filesystem::path& file) {
  WriteFileAtomic(file, GridCsvText(table));
}

std::string WithCsvExtension(std::string_view name) {
  std::string result(name);
  if (AsciiLower(std::filesystem::path(result).extension().string()) != ".csv") result += ".csv";
  return result;
}

}  // namespace zv
