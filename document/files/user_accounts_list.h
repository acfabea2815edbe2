#pragma once
// The accounts of "ua.txt" as the accounts editor handles them: one "user id,password" per line in
// 8-bit text with CR LF line ends, split at the first comma.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

struct UserAccount {
  std::string UserId;    // 8-bit
  std::string Password;  // 8-bit
  bool operator==(const UserAccount&) const = default;
};

// Each line split at its first comma, both parts trimmed; lines without a comma or with both parts
// empty are left out.
std::vector<UserAccount> ParseUserAccounts(std::string_view text);

// The accounts whose two parts are not both empty, one line each, as typed, CR LF after each.
std::string FormatUserAccounts(const std::vector<UserAccount>& accounts);

// A user id cannot hold a comma: the line would split inside it when read back.
bool IsValidUserId(std::string_view user_id);

// The accounts of a file; none when it does not exist. Throws zv::Error when it cannot be read.
std::vector<UserAccount> LoadUserAccountsFile(const std::filesystem::path& file);

// Writes the accounts (readable by the author alone); with no account to write an existing file is
// deleted instead. Throws zv::Error when the file cannot be written or deleted.
void SaveUserAccountsFile(const std::filesystem::path& file, const std::vector<UserAccount>& accounts);

// The export file name: ".txt" is appended unless the name already ends in it (any letter case).
std::string UserAccountsExportName(const std::string& chosen);

}  // namespace zv
