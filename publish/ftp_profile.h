#pragma once
// The FTP connection data of a quiz and of the named server profiles kept for the user: the
// 1292-byte record (little-endian, length-prefixed strings of at most 255 bytes), the profile store
// under the registry key "\Software\Zentrova\Export\FTP", and the text rules of the options dialog.
// Passwords are never written into a record: they live in the user's credential values.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "publish/ftp_client.h"

namespace zv {

class Registry;
class TQuiz;

inline constexpr std::size_t kFtpRecordSize = 1292;
inline constexpr const char* kFtpProfilesKey = "\\Software\\Zentrova\\Export\\FTP";

struct FtpRecord {
  std::string Server;
  std::int32_t Port = 21;
  std::string Path;
  bool Passive = false;
  std::string UserName;
  std::string Password;
  std::string ProxyServer;
  std::int32_t ProxyPort = 0;
  TFtpTls Tls = TFtpTls::WhenOffered;  // kept beside the record, which has no room for it
  bool operator==(const FtpRecord&) const = default;
};

// The record's bytes; strings are cut to 255 bytes (never inside a UTF-8 character). The TLS choice is
// not part of the record.
std::string EncodeFtpRecord(const FtpRecord& record);
// Nothing unless the data is exactly kFtpRecordSize bytes; the TLS choice is WhenOffered.
std::optional<FtpRecord> DecodeFtpRecord(std::string_view data);

FtpRecord QuizFtpRecord(const TQuiz& quiz);
void SetQuizFtpRecord(TQuiz& quiz, const FtpRecord& record);

// A stored TLS choice (0 when offered, 1 required, 2 never); anything else is WhenOffered.
TFtpTls FtpTlsFromInt(std::int64_t value);

// A port typed by the author: 1 to 65535 in decimal digits, else `fallback`.
std::int32_t ParsePort(std::string_view text, std::int32_t fallback);
// Trimmed, with "/" appended when not empty and not ending in one.
std::string NormalizeLocation(std::string_view location);

// The named server profiles. A server text that is blank once trimmed makes every operation do
// nothing. Store errors are ignored, as a profile is only a convenience.
class FtpProfiles {
 public:
  explicit FtpProfiles(Registry& registry) : registry_(registry) {}

  std::vector<std::string> Names() const;
  // Replaces the profile named after the trimmed server text.
  void Save(const FtpRecord& record);
  // The profile of that name; an older record that still carries its password keeps it.
  std::optional<FtpRecord> Load(std::string_view name) const;
  // True when a profile was deleted.
  bool Delete(std::string_view name);

 private:
  Registry& registry_;
};

}  // namespace zv
