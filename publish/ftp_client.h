#pragma once
// The FTP operations the upload relies on, each throwing zv::Error with the client's or the server's
// message on failure (id FtpFailed, or FtpCertificateRefused and FtpTlsNotOffered for the two TLS
// refusals). One implementation talks to real servers over libcurl; tests also script a fake.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "document/model/quiz_codes.h"

namespace zv {

struct FtpConnection {
  std::string Host;
  std::int32_t Port = 21;
  bool Passive = false;
  std::string UserName;  // empty with an empty password: anonymous
  std::string Password;
  std::string ProxyHost;  // empty: no proxy
  std::int32_t ProxyPort = 0;
  TFtpTls Tls = TFtpTls::WhenOffered;  // the certificate is checked whenever TLS is used
};

class FtpClient {
 public:
  // Called while a file is written with the bytes sent so far; false aborts the transfer.
  using Progress = std::function<bool(std::int64_t written)>;

  virtual ~FtpClient() = default;
  // Logs in and starts in the login folder.
  virtual void Connect(const FtpConnection& connection) = 0;
  virtual void Disconnect() = 0;
  // A folder relative to the current one, or absolute when it starts with "/".
  virtual void ChangeDir(const std::string& path) = 0;
  virtual void MakeDir(const std::string& name) = 0;
  virtual void Delete(const std::string& name) = 0;
  virtual void Put(const std::string& local_file, const std::string& remote_name, bool ascii,
                   const Progress& progress) = 0;
  virtual std::int64_t Size(const std::string& name) = 0;
  // A raw command such as "SITE CHMOD 644 x.php" in the current folder.
  virtual void SendCmd(const std::string& command) = 0;
};

// The libcurl client: one handle, so the control connection is reused between operations; the
// credentials are passed apart from the address, and TLS is used as the connection's choice says.
std::unique_ptr<FtpClient> MakeCurlFtpClient();

}  // namespace zv
