/*
 * Converts FTP settings between the quiz, a fixed 1292-byte record and a registry-backed profile
 * store. EncodeFtpRecord and DecodeFtpRecord pack and unpack the record with length-prefixed
 * strings and little-endian integers, and SetQuizFtpRecord passes its input through both so the
 * quiz keeps only what a record can hold. FtpProfiles keeps three values per profile name under
 * separate keys: the record with its password emptied, the TLS choice as one digit, and the
 * password in the credentials key.
 */
#include "publish/ftp_profile.h"

#include <cstring>

#include "document/model/quiz.h"
#include "document/text/text_helpers.h"
#include "platform/error.h"
#include "platform/registry.h"

namespace zv {

namespace {

// FtpProfiles::Save writes passwords here, one value per profile name, instead of inside the
// record.
constexpr const char* kProfilePasswordsKey = "\\Software\\Zentrova\\Credentials\\FTPProfiles";
// The profiles' TLS choices, one byte per profile name ("0", "1" or "2").
constexpr const char* kProfileTlsKey = "\\Software\\Zentrova\\Export\\FTPTls";

// Byte offsets in the record; each string slot is one length byte plus up to 255 bytes: Server 0,
// Port 256 to 259, Path 260, Passive 516, UserName 517, Password 773, ProxyServer 1029 to 1284,
// ProxyPort 1288 to 1291, ending at 1292.
constexpr std::size_t kServer = 0, kPort = 256, kPath = 260, kPassive = 516, kUser = 517, kPassword = 773,
                      kProxy = 1029, kProxyPort = 1288;

void PutString(std::string& out, std::size_t at, std::string_view text) {
  std::size_t n = std::min<std::size_t>(text.size(), 255);
  // Step back over continuation bytes so a cut never splits a UTF-8 character.
  if (n < text.size()) {
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  }
  // The length byte holds the kept count; the rest of the slot stays zero from the buffer's
  // initial fill.
  out[at] = static_cast<char>(n);
  std::memcpy(out.data() + at + 1, text.data(), n);
}

std::string GetString(std::string_view data, std::size_t at) {
  // The length byte is read unsigned, so 0 to 255; substr stops at the end of the data if the
  // count would run past it.
  const std::size_t n = static_cast<unsigned char>(data[at]);
  return std::string(data.substr(at + 1, n));
}

void PutInt(std::string& out, std::size_t at, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::int32_t GetInt(std::string_view data, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + i])) << (8 * i);
  return static_cast<std::int32_t>(v);
}

}  // namespace

std::string EncodeFtpRecord(const FtpRecord& r) {
  std::string out(kFtpRecordSize, '\0');
  PutString(out, kServer, r.Server);
  PutInt(out, kPort, r.Port);
  PutString(out, kPath, r.Path);
  out[kPassive] = r.Passive ? 1 : 0;
  PutString(out, kUser, r.UserName);
  PutString(out, kPassword, r.Password);
  PutString(out, kProxy, r.ProxyServer);
  PutInt(out, kProxyPort, r.ProxyPort);
  return out;
}

std::optional<FtpRecord> DecodeFtpRecord(std::string_view data) {
  if (data.size() != kFtpRecordSize) return std::nullopt;
  FtpRecord r;
  r.Server = GetString(data, kServer);
  r.Port = GetInt(data, kPort);
  r.Path = GetString(data, kPath);
  r.Passive = data[kPassive] != 0;
  r.UserName = GetString(data, kUser);
  r.Password = GetString(data, kPassword);
  r.ProxyServer = GetString(data, kProxy);
  r.ProxyPort = GetInt(data, kProxyPort);
  return r;
}

TFtpTls FtpTlsFromInt(std::int64_t value) {
  return value == 1 ? TFtpTls::Required : value == 2 ? TFtpTls::Never : TFtpTls::WhenOffered;
}

FtpRecord QuizFtpRecord(const TQuiz& q) {
  // The stored TLS number goes through FtpTlsFromInt, so an unknown value becomes WhenOffered.
  return {
      q.Settings.FtpServer,      q.Settings.FtpPort,      q.Settings.FtpPath,
      q.Settings.FtpPassive,     q.Settings.FtpUserName,  q.Settings.FtpPassword,
      q.Settings.FtpProxyServer, q.Settings.FtpProxyPort, FtpTlsFromInt(static_cast<std::int64_t>(q.Settings.FtpTls))};
}

void SetQuizFtpRecord(TQuiz& q, const FtpRecord& r) {
  // The quiz keeps what a record can hold, so the two never disagree.
  const FtpRecord cut = *DecodeFtpRecord(EncodeFtpRecord(r));
  q.Settings.FtpServer = cut.Server;
  q.Settings.FtpPort = cut.Port;
  q.Settings.FtpPath = cut.Path;
  q.Settings.FtpPassive = cut.Passive;
  q.Settings.FtpUserName = cut.UserName;
  q.Settings.FtpPassword = cut.Password;
  q.Settings.FtpProxyServer = cut.ProxyServer;
  q.Settings.FtpProxyPort = cut.ProxyPort;
  q.Settings.FtpTls = r.Tls;
}

std::int32_t ParsePort(std::string_view text, std::int32_t fallback) {
  const std::string t = TrimText(text);
  // At most five digits keeps the value below 100000, so the loop cannot overflow; "+21" or "80
  // 80" falls back, and "65536" or "0" fails the range check.
  if (t.empty() || t.size() > 5) return fallback;
  std::int32_t value = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return fallback;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 65535 ? value : fallback;
}

std::string NormalizeLocation(std::string_view location) {
  std::string t = TrimText(location);
  if (!t.empty() && t.back() != '/') t += '/';
  return t;
}

std::vector<std::string> FtpProfiles::Names() const { return registry_.ValueNames(kFtpProfilesKey); }

void FtpProfiles::Save(const FtpRecord& record) {
  const std::string name = TrimText(record.Server);
  if (name.empty()) return;
  FtpRecord stored = record;
  // The stored record has no password; it goes under the credentials key instead, or is removed
  // from there when empty.
  stored.Password.clear();
  // A store error ends the save silently and can leave the earlier writes of this sequence in
  // place.
  try {
    registry_.DeleteValue(kFtpProfilesKey, name);
    registry_.WriteValue(kFtpProfilesKey, name, EncodeFtpRecord(stored));
    registry_.WriteValue(kProfileTlsKey, name, std::to_string(static_cast<int>(record.Tls)));
    if (record.Password.empty()) {
      registry_.DeleteValue(kProfilePasswordsKey, name);
    } else {
      registry_.WriteValue(kProfilePasswordsKey, name, record.Password);
    }
  } catch (const Error&) {
  }
}

std::optional<FtpRecord> FtpProfiles::Load(std::string_view name) const {
  const std::string key = TrimText(name);
  if (key.empty()) return std::nullopt;
  const auto data = registry_.ReadValue(kFtpProfilesKey, key);
  if (!data) return std::nullopt;
  auto record = DecodeFtpRecord(*data);
  // A password still inside the record wins; only an empty one is filled from the credentials key.
  if (record && record->Password.empty()) {
    if (auto password = registry_.ReadValue(kProfilePasswordsKey, key)) record->Password = *password;
  }
  if (record) {
    // Only a one-character value is read; that character minus '0' maps through FtpTlsFromInt, so
    // anything else keeps WhenOffered.
    if (auto tls = registry_.ReadValue(kProfileTlsKey, key); tls && tls->size() == 1) {
      record->Tls = FtpTlsFromInt((*tls)[0] - '0');
    }
  }
  return record;
}

bool FtpProfiles::Delete(std::string_view name) {
  const std::string key = TrimText(name);
  if (key.empty()) return false;
  // The password and TLS values are removed first with their results ignored; only the record's
  // deletion decides the return value.
  registry_.DeleteValue(kProfilePasswordsKey, key);
  registry_.DeleteValue(kProfileTlsKey, key);
  return registry_.DeleteValue(kFtpProfilesKey, key);
}

}  // namespace zv
