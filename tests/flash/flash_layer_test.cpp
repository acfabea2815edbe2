// The parts of the player layer that need no browser: the external-interface XML, the host's mouse
// rules and the URL scheme's confinement to a folder.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QUrl>
#include <filesystem>
#include <fstream>

#include "widgets/flash/external_interface.h"
#include "widgets/flash/flash_mouse_filter.h"
#include "widgets/flash/flash_runtime.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

// InvokeRequest writes an invoke element whose string arguments are XML-escaped, and
// ParseInvokeRequest must undo that escaping exactly.
TEST(ExternalInterface, RequestsEscapeWhatTheyCarryAndReadBack) {
  // The argument list mixes kinds: 12 and 7.5 both become number elements, while the string's five
  // markup characters become the five entities expected below.
  const QString request = InvokeRequest(QStringLiteral("getcurrentobject"), {12, 7.5, QStringLiteral("a&<b>\"'")});
  EXPECT_EQ(request, QStringLiteral("<invoke name=\"getcurrentobject\" returntype=\"xml\"><arguments>"
                                    "<number>12</number><number>7.5</number>"
                                    "<string>a&amp;&lt;b&gt;&quot;&apos;</string></arguments></invoke>"));
  InvokeCall call;
  ASSERT_TRUE(ParseInvokeRequest(request, call));
  EXPECT_EQ(call.Function, QStringLiteral("getcurrentobject"));
  ASSERT_EQ(call.Arguments.size(), 3);
  // Numbers come back as doubles, so the integer 12 is checked as 12.0.
  EXPECT_EQ(call.Arguments[0].toDouble(), 12.0);
  EXPECT_EQ(call.Arguments[2].toString(), QStringLiteral("a&<b>\"'"));

  // With no arguments the arguments element is still written, only empty.
  EXPECT_EQ(InvokeRequest(QStringLiteral("customize")),
            QStringLiteral("<invoke name=\"customize\" returntype=\"xml\"><arguments></arguments></invoke>"));
  // A name with a quote cannot open a second attribute.
  ASSERT_TRUE(ParseInvokeRequest(InvokeRequest(QStringLiteral("f\" x=\"1")), call));
  // The quote was written as &quot; inside the name attribute, so the parse returns the whole text
  // as one name and sees no x attribute.
  EXPECT_EQ(call.Function, QStringLiteral("f\" x=\"1"));
}

// A map becomes an object of properties keyed by name, and a list becomes an array whose property
// ids are the indices 0, 1 and 2; true and an empty QVariant become the empty elements true and
// null.
TEST(ExternalInterface, ValuesOfEveryKind) {
  const QVariantMap object{{QStringLiteral("k"), QVariantList{true, QVariant(), QStringLiteral("x")}}};
  const QString xml = ValueToXml(object);
  EXPECT_EQ(xml, QStringLiteral("<object><property id=\"k\"><array><property id=\"0\"><true/></property>"
                                "<property id=\"1\"><null/></property><property id=\"2\"><string>x</string>"
                                "</property></array></property></object>"));
  QVariant back;
  ASSERT_TRUE(ParseValueXml(xml, back));
  EXPECT_EQ(back.toMap().value(QStringLiteral("k")).toList().value(2).toString(), QStringLiteral("x"));

  ASSERT_TRUE(ParseValueXml(QStringLiteral("<number>0</number>"), back));
  EXPECT_EQ(back.toDouble(), 0.0);
  // An element left open makes the parse fail rather than return a partial value.
  EXPECT_FALSE(ParseValueXml(QStringLiteral("<string>open"), back));
  InvokeCall call;
  // A root other than invoke fails, and so does an invoke without a name.
  EXPECT_FALSE(ParseInvokeRequest(QStringLiteral("<call name=\"x\"/>"), call));
  EXPECT_FALSE(ParseInvokeRequest(QStringLiteral("<invoke returntype=\"xml\"/>"), call));
}

using In = FlashMouseInput;

// One input and the six outcome flags expected for it, in the order the test table below lists
// them.
struct MouseStep {
  In input;
  bool move, down, up, click, popup, to_movie;
};

// Each call builds a fresh filter, so press and leave state carry only between the steps of one
// sequence; SCOPED_TRACE tags any failure with the step's index.
void RunSteps(const FlashMouseSettings& s, std::initializer_list<MouseStep> steps) {
  FlashMouseFilter filter;
  int i = 0;
  for (const MouseStep& step : steps) {
    const FlashMouseOutcome o = filter.Handle(step.input, s);
    SCOPED_TRACE(i++);
    EXPECT_EQ(o.mouse_move, step.move);
    EXPECT_EQ(o.mouse_down, step.down);
    EXPECT_EQ(o.mouse_up, step.up);
    EXPECT_EQ(o.click, step.click);
    EXPECT_EQ(o.popup, step.popup);
    EXPECT_EQ(o.to_movie, step.to_movie);
  }
}

TEST(FlashMouseFilter, ClicksMenusAndPicking) {
  //                               move   down   up     click  popup  to_movie
  // A locked click still reaches the host, the movie sees the press without the release.
  RunSteps({true, true, true, false}, {{In::LeftPress, false, true, false, false, false, true},
                                       {In::LeftRelease, false, false, true, true, false, false}});
  // With the player menu off and a host menu, a right click shows the host's menu only.
  RunSteps({true, false, false, true}, {{In::RightPress, false, false, false, false, false, false},
                                        {In::RightRelease, false, false, false, false, true, true}});
  // A release without a press here (the press was outside) or after leaving is no click.
  RunSteps({}, {{In::LeftRelease, false, false, true, false, false, true},
                {In::LeftPress, false, true, false, false, false, true},
                {In::Leave, false, false, false, false, false, true},
                {In::LeftRelease, false, false, true, false, false, true}});
  // Picking: moves and left presses reach the host only, releases go nowhere.
  RunSteps({false, true, false, true}, {{In::Move, true, false, false, false, false, false},
                                        {In::LeftPress, false, true, false, false, false, false},
                                        {In::LeftRelease, false, false, false, false, false, false},
                                        {In::RightPress, false, false, false, false, false, false},
                                        {In::RightRelease, false, false, false, false, false, false}});
}

// The temporary tree holds the mounted folder, a sibling folder with a file that must stay out of
// reach, and a link inside the mount that points to that sibling.
TEST(FlashScheme, ServesOnlyFilesInsideTheMountedFolder) {
  QTemporaryDir tmp;
  const fs::path root(tmp.path().toStdString());
  fs::create_directories(root / "movie" / "sub");
  fs::create_directories(root / "outside");
  std::ofstream(root / "movie" / "quiz.swf") << "FWS";
  std::ofstream(root / "movie" / "sub" / "1.jpg") << "x";
  std::ofstream(root / "outside" / "secret.txt") << "s";
  fs::create_directory_symlink(root / "outside", root / "movie" / "link");
  const fs::path folder = root / "movie";

  // The expected value is the canonical path, so a successful resolve returns the real path of the
  // file.
  EXPECT_EQ(ResolveInFolder(folder, QStringLiteral("quiz.swf")), fs::canonical(folder / "quiz.swf"));
  EXPECT_EQ(ResolveInFolder(folder, QStringLiteral("sub/1.jpg")), fs::canonical(folder / "sub" / "1.jpg"));
  // The refused cases are parent steps, an absolute path, a way out through the link, a folder, an
  // empty path, a missing file, a doubled slash and backslash separators.
  for (const char* refused : {"../outside/secret.txt", "sub/../../outside/secret.txt", "/etc/passwd", "link/secret.txt",
                              "sub", "", "missing.swf", "sub//1.jpg", "..\\outside\\secret.txt"}) {
    EXPECT_FALSE(ResolveInFolder(folder, QString::fromUtf8(refused))) << refused;
  }
  // The extension matches regardless of case: .WASM still gets application/wasm.
  EXPECT_EQ(FlashMimeType("m/x.WASM"), QByteArray("application/wasm"));
}

TEST(FlashScheme, AFileMountServesThatOneFileAndNothingBesideIt) {
  QTemporaryDir tmp;
  const fs::path root(tmp.path().toStdString());
  fs::create_directories(root / "quiz" / "sub");
  std::ofstream(root / "quiz" / "7 clip.flv") << "FLV";
  std::ofstream(root / "quiz" / "8.flv") << "FLV";
  std::ofstream(root / "quiz" / "sub" / "9.jpg") << "x";
  std::ofstream(root / "secret.txt") << "s";

  const QString url = MountFlashFile(root / "quiz" / "7 clip.flv");
  const QString token = MountedFileToken(url);
  ASSERT_FALSE(token.isEmpty());
  EXPECT_EQ(url, QStringLiteral("zvflash://player/f/") + token + QStringLiteral("/7%20clip.flv"));
  const QString at = QStringLiteral("/f/") + token + u'/';
  // The URL path is fully decoded first, so the resolver receives the real file name with its
  // space.
  EXPECT_EQ(ResolveFlashUrlPath(QUrl(url).path(QUrl::FullyDecoded)), fs::canonical(root / "quiz" / "7 clip.flv"));
  // Under a file token only the mounted file's exact name resolves: files beside it or below it,
  // parent steps, a leading ./, a trailing slash and an empty name are all refused.
  for (const char* refused : {"8.flv", "sub/9.jpg", "../secret.txt", "./7 clip.flv", "7 clip.flv/", ""}) {
    EXPECT_FALSE(ResolveFlashUrlPath(at + QString::fromUtf8(refused))) << refused;
  }
  // The token is no folder mount, and unknown or ended tokens serve nothing.
  EXPECT_FALSE(ResolveFlashUrlPath(QStringLiteral("/m/") + token + QStringLiteral("/7 clip.flv")));
  EXPECT_FALSE(ResolveFlashUrlPath(QStringLiteral("/f/nothing/7 clip.flv")));
  // Once the token is unmounted, the path that resolved above resolves to nothing.
  UnmountFlashFile(token);
  EXPECT_FALSE(ResolveFlashUrlPath(at + QStringLiteral("7 clip.flv")));
}

}  // namespace
}  // namespace zv
