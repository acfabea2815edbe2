#pragma once
// CSV files of the report views: a header of column names, then one line per row, lines ending in
// CR LF. A field is quoted only when it holds a comma, a double quote or a line break; a field a
// spreadsheet would run as a formula (=, +, -, @, tab, CR first, not a plain number) gets a quote in front.

#include <filesystem>
#include <string>
#include <string_view>

#include "reports/sql_connection.h"

namespace zv {

// The file text: column names with their first "R_" removed, then the raw values (NULL empty).
std::string GridCsvText(const QueryTable& table);

// Writes GridCsvText to the file; throws zv::Error when it cannot be written.
void ExportGridCsv(const QueryTable& table, const std::filesystem::path& file);

// The chosen name with ".csv" added unless it already ends in it (any letter case).
std::string WithCsvExtension(std::string_view name);

}  // namespace zv
