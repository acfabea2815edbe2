/*
 * Reads and writes the "ua.txt" account list. ParseUserAccounts and FormatUserAccounts turn text
 * into accounts and back, and the Load and Save pair wrap them with file access. Saving writes a
 * file only its owner can read, or deletes the file when no account is left.
 */
#include "document/files/user_accounts_list.h"

#include <system_error>

#include "document/text/text_helpers.h"
#include "platform/atomic_file.h"
#include "platform/error.h"

namespace zv {

std::vector<UserAccount> ParseUserAccounts(std::string_view text) {
  std::vector<UserAccount> accounts;
  std::size_t start = 0;
  // Stopping at the text's end means a final newline adds no empty line.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos) continue;
    // Only the first comma splits, so "ann,pa,ss" gives user "ann" and password "pa,ss".
    UserAccount account{TrimText(line.substr(0, comma)), TrimText(line.substr(comma + 1))};
    if (account.UserId.empty() && account.Password.empty()) continue;
    accounts.push_back(std::move(account));
  }
  return accounts;
}

std::string FormatUserAccounts(const std::vector<UserAccount>& accounts) {
  std::string text;
  for (const UserAccount& a : accounts) {
    if (a.UserId.empty() && a.Password.empty()) continue;
    // Parts are written untrimmed, so a comma in a user id would move the split when read back.
    text += a.UserId + "," + a.Password + "\r\n";
  }
  return text;
}

bool IsValidUserId(std::string_view user_id) { return user_id.find(',') == std::string_view::npos; }

std::vector<UserAccount> LoadUserAccountsFile(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return {};
  return ParseUserAccounts(ReadFileBytes(file));
}

void SaveUserAccountsFile(const std::filesystem::path& file, const std::vector<UserAccount>& accounts) {
  const std::string text = FormatUserAccounts(accounts);
  if (!text.empty()) {
    WriteFileAtomic(file, text, 0600);
    return;
  }
  // Removing a file that does not exist sets no error, so an empty list with no file does not
  // throw.
  std::error_code ec;
  std::filesystem::remove(file, ec);
  if (ec) throw Error(Msg::CannotWriteFile, TextF(Msg::CannotWriteFile, {file.string()}) + " (" + ec.message() + ")");
}

std::string UserAccountsExportName(const std::string& chosen) {
  // "List.TXT" is kept as it is, while "List" becomes "List.txt".
  if (chosen.size() >= 4 && EqualsIgnoreCase(std::string_view(chosen).substr(chosen.size() - 4), ".txt")) {
    return chosen;
  }
  return chosen + ".txt";
}

}  // namespace zv
