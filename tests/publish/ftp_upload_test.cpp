// The upload sequence against a real FTP server on 127.0.0.1 (Debian's pyftpdlib, started per test
// in a temporary folder), and its fault paths that a real server cannot produce on demand.

#include "publish/ftp_upload.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>

#include "platform/error.h"
#include "publish_fixture.h"
#include "tests/build_paths.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using testing::PublishTest;

// Lines for list 0 go to errors and all others go to log. Mode 1 overwrites the last line of that
// list, so a transfer's percentage updates collapse into one final line such as "main.swf ...
// 100%". on_line lets a test act while the upload is still running.
struct RecordingSink : UploadSink {
  std::vector<std::string> log, errors;
  std::function<void(const std::string&)> on_line;
  void AddLogLine(const std::string& text, int list, int mode) override {
    auto& l = list == 0 ? errors : log;
    if (mode == 1 && !l.empty()) {
      l.back() = text;
    } else {
      l.push_back(text);
    }
    if (on_line) on_line(text);
  }
  // Matches whole lines only; a prefix is not enough.
  bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
};

// A pyftpdlib server over `root` with user "author" / "s3cret"; stopped by its process id.
class FtpServer {
 public:
  // Forks a child that runs the server script with root, credentials, byte rate and connection log
  // path. The child's standard output goes to a pipe, and its first line is read as the listening
  // port. A port of 0 means the server did not start.
  FtpServer(const fs::path& root, int bytes_per_second = 0, bool tls = false)
      : log_(root.parent_path() / "connections.log"), errors_(root.parent_path() / "ftp_server.err") {
    fs::create_directories(root);
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      // What the server says on its error output tells why it did not start.
      const int errors = open(errors_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(errors, 2);
      const std::string script = std::string(ZV_FIXTURES) + "../publish/ftp_server.py";
      const std::string rate = std::to_string(bytes_per_second);
      // When tls is false, the first nullptr ends the argument list and the script sees one
      // argument fewer.
      execl("/usr/bin/python3", "python3", script.c_str(), root.c_str(), "author", "s3cret", rate.c_str(), log_.c_str(),
            tls ? "tls" : nullptr, nullptr);
      // Reached only if execl fails. _exit keeps the child from running the parent's exit handlers
      // and test teardown.
      _exit(127);
    }
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    // An empty line is turned into 0 here because std::stoi would throw on it.
    port_ = line.empty() ? 0 : std::stoi(line);
    if (port_ == 0) ADD_FAILURE() << "The test FTP server did not start:\n" << PublishTest::Read(errors_);
  }
  ~FtpServer() {
    if (pid_ > 0) {
      // SIGTERM and then waitpid reap the child so that it does not outlive the test.
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  int port() const { return port_; }
  // Control connections opened so far.
  std::size_t Connections() const {
    const std::string log = PublishTest::Read(log_);
    // The server writes one line per control connection to its log, so counting newlines counts
    // logins.
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n'));
  }

 private:
  fs::path log_, errors_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// Fills n bytes from a seeded generator, so content is repeatable per seed but differs between
// seeds. Each generator output keeps only its low byte.
std::string Bytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng());
  return s;
}

unsigned Mode(const fs::path& p) {
  struct stat st {};
  stat(p.c_str(), &st);
  // If stat fails, st stays zeroed and the result is 0.
  return st.st_mode & 0777;
}

class UploadTest : public PublishTest {
 protected:
  void SetUp() override {
    PublishTest::SetUp();
    // served_ is the FTP root and its "www" is the remote path; local_ holds the files being sent.
    served_ = scratch_ / "served";
    local_ = scratch_ / "local";
    fs::create_directories(served_ / "www");
  }

  UploadJob Job(int port) {
    UploadJob job;
    job.Record.Server = "ftp://127.0.0.1";
    job.Record.Port = port;
    job.Record.Path = "/www";
    job.Record.Passive = true;
    job.Record.UserName = "author";
    job.Record.Password = "s3cret";
    // The title names the content folder under the path, and the "#" and two-byte characters test
    // that such names arrive intact.
    job.Title = "My quiz #1 \xC3\xA9t\xC3\xA9";
    return job;
  }

  std::string Local(const std::string& name, const std::string& bytes) {
    Write(local_ / name, bytes);
    return (local_ / name).string();
  }

  bool Run(const UploadJob& job, RecordingSink& sink) {
    auto client = MakeCurlFtpClient();
    // cancel_ is shared with any sink callback, so a callback can stop the upload while it runs.
    return UploadFiles(job, *client, sink, cancel_);
  }

  fs::path served_, local_;
  std::atomic<bool> cancel_{false};
};

TEST_F(UploadTest, WholeSetArrivesWithScriptsStorageAndRevisions) {
  FtpServer server(served_);
  ASSERT_GT(server.port(), 0);
  UploadJob job = Job(server.port());
  const std::string page = Bytes(3000, 1), movie = Bytes(200000, 2), script = "<?php echo 1;\n";
  job.Files.AddRootFile(Local("page.html", page), "My quiz #1.html");
  job.Files.AddContentFile(Local("main.swf", movie));
  job.Files.AddContentFile(Local("login.php", script));
  job.Files.AddContentFile(Local("LIB.PHP", script));
  job.Files.AddContentFile(Local("empty.txt", ""));
  job.StorageScript = Local("pipe.php", "<?php // store\n");
  job.StorageAnswerFile = Local("zv_answer.php", "<?php // answers\n");
  job.ReadKeyFile = Local("readkey-Q1.php", "<?php return 'k';\n");
  job.UploadRevisions = true;
  job.RevisionFiles = {Local("r1.xml", "<r>1</r>\n"), Local("r2.xml", "<r>2</r>\n")};
  // A file already on the server is replaced, with no tail left from the longer old one.
  Write(served_ / "www" / job.Title / "main.swf", Bytes(300000, 9));

  RecordingSink sink;
  ASSERT_TRUE(Run(job, sink)) << (sink.errors.empty() ? "" : sink.errors[0]);
  EXPECT_TRUE(sink.errors.empty());
  EXPECT_TRUE(sink.Logged("Authentication ... OK"));
  EXPECT_TRUE(sink.Logged("Changing Path ... OK"));
  EXPECT_TRUE(sink.Logged("main.swf ... 100%"));
  // The message text is compared exactly, spelling included, so it must not be changed without
  // changing this test.
  EXPECT_EQ(sink.log.back(), "***All files have beed uploaded");
  EXPECT_EQ(server.Connections(), 1u);  // one login serves every step

  const fs::path www = served_ / "www", content = www / job.Title;
  EXPECT_EQ(Read(www / "My quiz #1.html"), page);
  EXPECT_EQ(Read(content / "main.swf"), movie);
  EXPECT_EQ(Read(content / "login.php"), script);
  EXPECT_TRUE(fs::exists(content / "empty.txt"));
  EXPECT_EQ(Read(content / "storage" / "pipe.php"), "<?php // store\n");
  EXPECT_EQ(Read(content / "storage" / "zv_answer.php"), "<?php // answers\n");
  EXPECT_EQ(Read(content / "storage" / "readkey-Q1.php"), "<?php return 'k';\n");
  // Revision files are renamed by their position in RevisionFiles, starting at revision1.xml.
  EXPECT_EQ(Read(content / "revisions" / "revision1.xml"), "<r>1</r>\n");
  EXPECT_EQ(Read(content / "revisions" / "revision2.xml"), "<r>2</r>\n");
  // Scripts become owner-writable only; the upper-case name is left as the server made it.
  EXPECT_EQ(Mode(content / "login.php"), 0644u);
  EXPECT_EQ(Mode(content / "LIB.PHP"), 0666u);
  EXPECT_EQ(Mode(content / "storage" / "pipe.php"), 0644u);
  EXPECT_EQ(Mode(content / "storage" / "zv_answer.php"), 0644u);
  EXPECT_EQ(Mode(content / "storage" / "readkey-Q1.php"), 0644u);
  EXPECT_EQ(Mode(content / "storage"), 0777u);
}

// The store's settings go up with the first upload only; the question list with every upload.
TEST_F(UploadTest, StoreSettingsOnTheServerAreKept) {
  FtpServer server(served_);
  ASSERT_GT(server.port(), 0);
  UploadJob job = Job(server.port());
  job.Files.AddContentFile(Local("main.swf", "movie"));
  job.StorageScript = Local("pipe.php", "<?php // store\n");
  job.DeployedQuizFile = Local("quiz-Q1.php", "<?php return ['questions' => [1]];\n");
  job.StoreSettings = Local("settings.php", "<?php return ['max_results_per_quiz' => 200000];\n");
  RecordingSink sink;
  ASSERT_TRUE(Run(job, sink)) << (sink.errors.empty() ? "" : sink.errors[0]);
  const fs::path storage = served_ / "www" / job.Title / "storage";
  EXPECT_EQ(Read(storage / "settings.php"), "<?php return ['max_results_per_quiz' => 200000];\n");
  EXPECT_EQ(Mode(storage / "settings.php"), 0644u);

  // The author raised a limit on the server; the next upload brings a new question list and keeps it.
  Write(storage / "settings.php", "<?php return ['max_results_per_quiz' => 900000];\n");
  Write(local_ / "quiz-Q1.php", "<?php return ['questions' => [1, 2]];\n");
  RecordingSink again;
  ASSERT_TRUE(Run(job, again)) << (again.errors.empty() ? "" : again.errors[0]);
  // The second run leaves settings.php as the server now holds it, while quiz-Q1.php is replaced
  // by the new local copy.
  EXPECT_EQ(Read(storage / "settings.php"), "<?php return ['max_results_per_quiz' => 900000];\n");
  EXPECT_EQ(Read(storage / "quiz-Q1.php"), "<?php return ['questions' => [1, 2]];\n");
}

// With no content files, no title folder is made and the revisions folder goes straight into the
// path.
TEST_F(UploadTest, RevisionsWithoutContentGoIntoThePath) {
  FtpServer server(served_);
  UploadJob job = Job(server.port());
  job.Files.AddRootFile(Local("quiz.zip", Bytes(500, 3)));
  job.UploadRevisions = true;
  job.RevisionFiles = {Local("r1.xml", "<r/>\n")};
  RecordingSink sink;
  ASSERT_TRUE(Run(job, sink));
  EXPECT_EQ(Read(served_ / "www" / "revisions" / "revision1.xml"), "<r/>\n");
  EXPECT_FALSE(fs::exists(served_ / "www" / job.Title));
}

TEST_F(UploadTest, FailuresEndWithTheirMessages) {
  FtpServer server(served_);
  struct Case {
    const char* name;
    std::string password, path;
    bool content_blocked;  // a file stands where the content folder must go
    std::string log_line, error;
  } cases[] = {
      {"wrong password", "wrong", "/www", false, "Authentication ... Failed", ""},
      {"missing path", "s3cret", "/nowhere", false, "Changing Path ... Failed", "Path does not exists"},
      {"refused folder", "s3cret", "/www", true, "Changing Path ... Failed", "Cannot create quiz content dir."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UploadJob job = Job(server.port());
    job.Record.Password = c.password;
    job.Record.Path = c.path;
    job.Files.AddContentFile(Local("a.swf", "x"));
    // A plain file at the title's name makes creating the content folder fail, which the upload
    // reports as a path failure.
    if (c.content_blocked) Write(served_ / "www" / job.Title, "not a folder");
    RecordingSink sink;
    EXPECT_FALSE(Run(job, sink));
    EXPECT_TRUE(sink.Logged(c.log_line));
    ASSERT_FALSE(sink.errors.empty());
    if (!c.error.empty()) {
      EXPECT_EQ(sink.errors[0], c.error);
    }
    // The real password must not appear in the log. The password tried must not appear in the
    // errors, which for the first case is "wrong".
    for (const auto& line : sink.log) EXPECT_EQ(line.find("s3cret"), std::string::npos);
    for (const auto& line : sink.errors) EXPECT_EQ(line.find(c.password), std::string::npos);
    EXPECT_EQ(sink.log.back(), "***Cannot upload files");
    // No failure may leave a content folder behind; in the blocked case a file stands there, not a
    // folder.
    EXPECT_FALSE(fs::is_directory(served_ / "www" / job.Title));
  }
}

// A server offering TLS with a self-signed certificate, and a plain one: the TLS choice decides, a refused
// certificate says what to choose, and "Required" never falls back to plain FTP.
TEST_F(UploadTest, TlsChoiceAgainstSelfSignedAndPlainServers) {
  // Both servers run at once in separate roots so each case can pick one by port.
  FtpServer tls_server(served_, 0, true);
  FtpServer plain_server(scratch_ / "plain" / "served");
  fs::create_directories(scratch_ / "plain" / "served" / "www");
  struct Case {
    const char* name;
    bool tls_server;
    TFtpTls choice;
    bool uploaded;
    std::string error_start;
  } cases[] = {
      {"checked certificate refused", true, TFtpTls::WhenOffered, false, "The server's TLS certificate was refused ("},
      {"required, certificate refused", true, TFtpTls::Required, false, "The server's TLS certificate was refused ("},
      {"never: plain FTP", true, TFtpTls::Never, true, ""},
      {"required, server without TLS", false, TFtpTls::Required, false,
       "The server does not offer TLS, and the FTP settings require it: nothing was sent."},
      {"offered, server without TLS", false, TFtpTls::WhenOffered, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path root = c.tls_server ? served_ : scratch_ / "plain" / "served";
    // Removing the earlier case's upload makes the existence check reflect this case alone.
    fs::remove_all(root / "www" / "a.swf");
    UploadJob job = Job(c.tls_server ? tls_server.port() : plain_server.port());
    job.Record.Tls = c.choice;
    job.Files.AddRootFile(Local("a.swf", "movie"));
    RecordingSink sink;
    EXPECT_EQ(Run(job, sink), c.uploaded);
    EXPECT_EQ(fs::exists(root / "www" / "a.swf"), c.uploaded);
    if (!c.uploaded) {
      EXPECT_TRUE(sink.Logged("Authentication ... Failed"));
      ASSERT_FALSE(sink.errors.empty());
      // rfind with position 0 tests for a prefix, since the refusal message continues with details
      // after the opening parenthesis.
      EXPECT_EQ(sink.errors[0].rfind(c.error_start, 0), 0u) << sink.errors[0];
      if (c.tls_server) {
        // A refused certificate names the "Never" choice, which is the only case in this table
        // that uploads to this server.
        EXPECT_NE(sink.errors[0].find("\"Never\""), std::string::npos);
      }
    }
  }
}

TEST_F(UploadTest, CancelStopsTheRunningTransfer) {
  // At 64 KiB per second the 4 MiB file needs about a minute, so cancelling on its first progress
  // line stops it mid-transfer and next.html never starts.
  FtpServer server(served_, 64 * 1024);
  UploadJob job = Job(server.port());
  job.Files.AddRootFile(Local("big.swf", Bytes(4 * 1024 * 1024, 4)));
  job.Files.AddRootFile(Local("next.html", "x"));
  RecordingSink sink;
  sink.on_line = [&](const std::string& line) {
    if (line.rfind("big.swf ... ", 0) == 0) cancel_ = true;
  };
  EXPECT_FALSE(Run(job, sink));
  ASSERT_FALSE(sink.errors.empty());
  EXPECT_EQ(sink.errors.back(), "Upload canceled at user's request");
  EXPECT_EQ(sink.log.back(), "***Cannot upload files");
  EXPECT_FALSE(fs::exists(served_ / "www" / "next.html"));
}

// Records every call and answers sizes from a table, for what a real server will not do on demand.
struct ScriptedClient : FtpClient {
  std::vector<std::string> calls;
  std::int64_t reported_size = -1;
  std::string failing_command;
  void Connect(const FtpConnection& c) override { calls.push_back("connect " + c.Host); }
  void Disconnect() override {}
  void ChangeDir(const std::string& p) override { calls.push_back("cd " + p); }
  void MakeDir(const std::string& n) override { calls.push_back("mkd " + n); }
  void Delete(const std::string&) override {}
  void Put(const std::string&, const std::string& n, bool, const Progress&) override { calls.push_back("put " + n); }
  std::int64_t Size(const std::string&) override { return reported_size; }
  void SendCmd(const std::string& c) override {
    calls.push_back(c);
    if (c == failing_command) throw Error(Msg::FtpFailed, "500 refused");
  }
};

TEST_F(UploadTest, SizeMismatchAndChmodRules) {
  UploadJob job = Job(21);
  job.Files.AddContentFile(Local("a.php", "12345"));
  ScriptedClient client;
  RecordingSink sink;
  client.reported_size = 4;
  // The server reports 4 bytes for a 5-byte file, and the upload fails naming that file.
  EXPECT_FALSE(UploadFiles(job, client, sink, cancel_));
  EXPECT_EQ(sink.errors, std::vector<std::string>{"a.php could not be uploaded."});

  // A refused mode change is ignored after a content script but fails the upload after pipe.php.
  client.reported_size = 5;
  client.failing_command = "SITE CHMOD 644 a.php";
  // Clearing the sink makes the next checks see only this run's lines.
  sink = {};
  EXPECT_TRUE(UploadFiles(job, client, sink, cancel_));
  job.StorageScript = Local("pipe.php", "12345");
  client.failing_command = "SITE CHMOD 644 pipe.php";
  sink = {};
  EXPECT_FALSE(UploadFiles(job, client, sink, cancel_));
  // The server's reply becomes the error text.
  EXPECT_EQ(sink.errors, std::vector<std::string>{"500 refused"});
}

TEST(FtpUploadRules, ValidationReportsEveryProblemWithoutConnecting) {
  struct Case {
    FtpRecord record;
    std::vector<std::string> expected;
  } cases[] = {
      {{"host", 21, "/", false, "", "", "", 0}, {}},
      {{"", 0, "/", false, "", "pw", "", 0}, {"FTP Server is empty", "FTP Port is empty", "FTP Username is empty"}},
      {{"host", 21, "/", false, "u", "", "", 8080}, {"FTP Proxy Server is empty"}},
      {{"host", 21, "/", false, "u", "", "proxy", 0}, {"FTP Proxy Port is empty"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ValidateFtpRecord(c.record), c.expected) << c.record.Server;

  UploadJob job;
  // This record has three problems, so the upload must stop before any client call and log only
  // the closing line.
  job.Record = cases[1].record;
  ScriptedClient client;
  RecordingSink sink;
  std::atomic<bool> cancel{false};
  EXPECT_FALSE(UploadFiles(job, client, sink, cancel));
  EXPECT_TRUE(client.calls.empty());
  EXPECT_EQ(sink.log, std::vector<std::string>{"***Cannot upload files"});
}

TEST(FtpUploadRules, HostNameKeepsTheServersOwnName) {
  const std::pair<const char*, const char*> cases[] = {
      {"ftp://ftp.example.com", "ftp.example.com"}, {"FTP://host", "host"},
      {"ftp.example.com", "ftp.example.com"},       {"myftp.x", "myftp.x"},
      {" user@host.org/www/ ", "host.org"},         {"host.org/ftp://x", "host.org"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(FtpHostName(in), out) << in;
}

}  // namespace
}  // namespace zv
