/*
 * Implements the FTP client over one libcurl easy handle, opened by Connect and freed by
 * Disconnect or the destructor. The current folder is kept as an absolute flag plus a list of
 * folder names, and every request addresses the URL built from them. MakeDir, Delete and SendCmd
 * send a raw command after a request without a body on that folder; Put uploads with progress, and
 * Size reads a file's length. Every request goes through Perform, which sets its options again and
 * turns a libcurl failure into zv::Error; with no handle, requests throw "Not connected."
 */
#include "publish/ftp_client.h"

#include <curl/curl.h>

#include <cstdio>
#include <vector>

#include "platform/error.h"
#include "platform/strings.h"

namespace zv {

namespace {

// libcurl needs its global set-up once per process before the first handle.
void InitCurlOnce() {
  // C++ runs the initialiser of a static local once, even when the first calls come from several
  // threads at a time.
  static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  (void)done;
}

// Percent-encodes each byte outside letters, digits and "-_.~" with uppercase hex, so a name
// cannot add segments to the URL: "a b/c" becomes "a%20b%2Fc".
std::string Escape(const std::string& text) {
  std::string out;
  static const char* hex = "0123456789ABCDEF";
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // The high nibble, then the low one: a space (0x20) gives "%20".
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Host names with a colon are IPv6 literals and need brackets in an address.
std::string HostPart(const std::string& host) { return host.find(':') != std::string::npos ? "[" + host + "]" : host; }

class CurlFtpClient : public FtpClient {
 public:
  CurlFtpClient() { InitCurlOnce(); }
  ~CurlFtpClient() override { Disconnect(); }

  void Connect(const FtpConnection& c) override {
    // A second Connect frees the earlier handle first; the request without a body on the login
    // folder then proves the login, throwing when it fails.
    Disconnect();
    connection_ = c;
    curl_ = curl_easy_init();
    if (!curl_) throw Error(Msg::FtpFailed, "The FTP client cannot be started.");
    absolute_ = false;
    dirs_.clear();
    Perform(FolderUrl(), {}, nullptr);
  }

  void Disconnect() override {
    if (curl_) curl_easy_cleanup(curl_);
    curl_ = nullptr;
  }

  // Works on copies and stores them only after the server reached the new folder, so a failed
  // change keeps the old one. From [a, b], "../c/./d" gives [a, c, d]; ".." at the top is ignored,
  // and a leading "/" starts again from the root.
  void ChangeDir(const std::string& path) override {
    bool absolute = absolute_;
    std::vector<std::string> dirs = dirs_;
    std::string rest = path;
    if (!rest.empty() && rest[0] == '/') {
      absolute = true;
      dirs.clear();
    }
    std::size_t start = 0;
    // The "<=" also takes the part after the last slash, or the whole path when it has none; an
    // empty path makes one pass with an empty part.
    while (start <= rest.size()) {
      const std::size_t end = std::min(rest.find('/', start), rest.size());
      const std::string part = rest.substr(start, end - start);
      if (part == "..") {
        if (!dirs.empty()) dirs.pop_back();
      } else if (!part.empty() && part != ".") {
        dirs.push_back(part);
      }
      start = end + 1;
    }
    Perform(FolderUrl(absolute, dirs), {}, nullptr);
    absolute_ = absolute;
    dirs_ = std::move(dirs);
  }

  // The name goes into the command unescaped and is taken relative to the current folder.
  void MakeDir(const std::string& name) override { SendCmd("MKD " + name); }
  void Delete(const std::string& name) override { SendCmd("DELE " + name); }

  void SendCmd(const std::string& command) override { Perform(FolderUrl(), {command}, nullptr); }

  void Put(const std::string& local_file, const std::string& remote_name, bool ascii,
           const Progress& progress) override {
    Require();
    FILE* in = std::fopen(local_file.c_str(), "rb");
    if (!in) throw Error(Msg::FtpFailed, "Cannot open " + local_file);
    // The size comes from seeking to the end and is passed to libcurl as the upload size.
    std::fseek(in, 0, SEEK_END);
    const long size = std::ftell(in);
    std::fseek(in, 0, SEEK_SET);
    curl_easy_setopt(curl_, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl_, CURLOPT_READDATA, in);
    curl_easy_setopt(curl_, CURLOPT_READFUNCTION, &ReadFile);
    curl_easy_setopt(curl_, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    curl_easy_setopt(curl_, CURLOPT_TRANSFERTEXT, ascii ? 1L : 0L);
    // The file is closed whether the upload throws or succeeds.
    try {
      Perform(FolderUrl() + Escape(remote_name), {}, &progress);
    } catch (...) {
      std::fclose(in);
      throw;
    }
    std::fclose(in);
  }

  std::int64_t Size(const std::string& name) override {
    Require();
    Perform(FolderUrl() + Escape(name), {}, nullptr);
    curl_off_t length = -1;
    // A length of -1 means the server gave none, which is turned into an error.
    curl_easy_getinfo(curl_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length < 0) throw Error(Msg::FtpFailed, "The server did not report the size of " + name);
    return length;
  }

 private:
  static size_t ReadFile(char* buffer, size_t size, size_t count, void* data) {
    return std::fread(buffer, size, count, static_cast<FILE*>(data));
  }
  static size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }
  // Returning nonzero makes libcurl abort, so a Progress that returns false stops the upload and
  // Perform throws FtpFailed; `sent` is the number of bytes uploaded so far.
  static int OnProgress(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent) {
    const auto* progress = static_cast<const Progress*>(data);
    return (*progress)(sent) ? 0 : 1;
  }

  void Require() const {
    if (!curl_) throw Error(Msg::FtpFailed, "Not connected.");
  }

  std::string FolderUrl() const { return FolderUrl(absolute_, dirs_); }
  std::string FolderUrl(bool absolute, const std::vector<std::string>& dirs) const {
    std::string url = "ftp://" + HostPart(connection_.Host) + ":" + std::to_string(connection_.Port) + "/";
    if (absolute) url += "%2F";
    for (const auto& d : dirs) url += Escape(d) + "/";
    return url;
  }

  // One request on the shared handle: every option is set again, so nothing leaks from the last.
  void Perform(const std::string& url, const std::vector<std::string>& commands, const Progress* progress) {
    Require();
    CURL* h = curl_;
    // The buffer lives on this frame, so it is unset again after the request.
    char error[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(h, CURLOPT_FTP_RESPONSE_TIMEOUT, 60L);
    // "Required" asks for TLS on the control and the data connections and fails when the server does
    // not offer it: never a fall-back to plain FTP.
    const long tls = connection_.Tls == TFtpTls::Required ? CURLUSESSL_ALL
                     : connection_.Tls == TFtpTls::Never  ? CURLUSESSL_NONE
                                                         : CURLUSESSL_TRY;
    curl_easy_setopt(h, CURLOPT_USE_SSL, tls);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");
    // Only when both the user name and the password are empty is the anonymous login used.
    const bool anonymous = connection_.UserName.empty() && connection_.Password.empty();
    curl_easy_setopt(h, CURLOPT_USERNAME, anonymous ? "anonymous" : connection_.UserName.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, anonymous ? "anonymous@" : connection_.Password.c_str());
    // Active mode lets the server connect back on a port the system chooses.
    curl_easy_setopt(h, CURLOPT_FTPPORT, connection_.Passive ? nullptr : "-");
    curl_easy_setopt(h, CURLOPT_FTP_USE_EPSV, 1L);
    if (!connection_.ProxyHost.empty()) {
      curl_easy_setopt(h, CURLOPT_PROXY, connection_.ProxyHost.c_str());
      curl_easy_setopt(h, CURLOPT_PROXYPORT, static_cast<long>(connection_.ProxyPort));
      curl_easy_setopt(h, CURLOPT_HTTPPROXYTUNNEL, 1L);
    }
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Discard);
    const bool upload = progress != nullptr;
    // Put's upload and text flags stay for its own request; every other request clears them, so a
    // command after an upload does not become one.
    if (!upload) {
      curl_easy_setopt(h, CURLOPT_UPLOAD, 0L);
      curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, 0L);
    }
    // Without a body, a request only reaches the folder or file and runs its commands.
    curl_easy_setopt(h, CURLOPT_NOBODY, upload ? 0L : 1L);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, upload ? 0L : 1L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, upload ? &OnProgress : nullptr);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, upload ? const_cast<Progress*>(progress) : nullptr);
    curl_slist* list = nullptr;
    for (const auto& c : commands) list = curl_slist_append(list, c.c_str());
    // The commands run after the request; the option is cleared before the list is freed, so the
    // handle keeps no pointer to it.
    curl_easy_setopt(h, CURLOPT_POSTQUOTE, list);
    const CURLcode rc = curl_easy_perform(h);
    curl_easy_setopt(h, CURLOPT_POSTQUOTE, nullptr);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
    curl_slist_free_all(list);
    if (rc != CURLE_OK) {
      // The message names the server's answer, never the credentials (they are not in the address).
      const std::string reason = error[0] ? std::string(error) : std::string(curl_easy_strerror(rc));
      // A refused certificate and a server without TLS get their own message ids; every other
      // failure becomes FtpFailed with libcurl's reason.
      if (rc == CURLE_PEER_FAILED_VERIFICATION)
        throw Error(Msg::FtpCertificateRefused, TextF(Msg::FtpCertificateRefused, {reason}));
      if (rc == CURLE_USE_SSL_FAILED) throw Error(Msg::FtpTlsNotOffered);
      throw Error(Msg::FtpFailed, reason);
    }
  }

  CURL* curl_ = nullptr;
  FtpConnection connection_;
  bool absolute_ = false;
  std::vector<std::string> dirs_;
};

}  // namespace

// The only way to get this client, as an FtpClient.
std::unique_ptr<FtpClient> MakeCurlFtpClient() { return std::make_unique<CurlFtpClient>(); }

}  // namespace zv
