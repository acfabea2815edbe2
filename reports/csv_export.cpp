#include "reports/csv_export.h"

#include "document/text/text_helpers.h"
#include "platform/atomic_file.h"

namespace zv {

namespace {

// A plain number, possibly negative or with a fraction: safe to leave as it is.
bool IsNumber(std::string_view value) {
  std::size_t i = value.size() > 1 && (value[0] == '-' || value[0] == '+') ? 1 : 0;
  bool digits = false, point = false;
  for (; i < value.size(); ++i) {
    if (value[i] >= '0' && value[i] <= '9') {
      digits = true;
    } else if (value[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

// Spreadsheets run a cell that starts with one of these as a formula: a quote in front keeps
// names and answers typed by quiz takers as text.
bool LooksLikeFormula(std::string_view value) {
  return !value.empty() && std::string_view("=+-@\t\r").find(value[0]) != std::string_view::npos && !IsNumber(value);
}

void AppendField(std::string& out, std::string_view value) {
  std::string neutral;
  if (LooksLikeFormula(value)) {
    neutral = "'" + std::string(value);
    value = neutral;
  }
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
