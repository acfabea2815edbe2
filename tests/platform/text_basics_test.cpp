// The 8-bit code pages and the choice of the system code page, half-even rounding and the atomic file writer.
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/percent_encode.h"
#include "platform/rounding.h"
#include "platform/text_codec.h"

namespace fs = std::filesystem;

TEST(TextCodec, Cp1252ToUtf8Table) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"abc", "abc"},
      {"\x80", "\xE2\x82\xAC"},                                              // euro sign
      {"\x92", "\xE2\x80\x99"},                                              // right single quote
      {"\x9F", "\xC5\xB8"},                                                  // Y with diaeresis
      {"\xE9", "\xC3\xA9"},                                                  // e acute (Latin-1 range)
      {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},  // undefined bytes as C1
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zv::Cp1252ToUtf8(c.in), c.out);
    EXPECT_EQ(zv::Utf8ToCp1252(c.out), c.in);
  }
}

TEST(TextCodec, EveryByteRoundTrips) {
  std::string all;
  for (int i = 1; i < 256; ++i) all.push_back(static_cast<char>(i));
  EXPECT_EQ(zv::Utf8ToCp1252(zv::Cp1252ToUtf8(all)), all);
}

TEST(TextCodec, UnmappableAndMalformedUtf8) {
  EXPECT_EQ(zv::Utf8ToCp1252("\xE4\xB8\xAD"), "?");        // a CJK character has no 8-bit form
  EXPECT_EQ(zv::Utf8ToCp1252("\xF0\x9F\x98\x80x"), "?x");  // nor has an emoji
  EXPECT_EQ(zv::Utf8ToCp1252("a\xE9z"), "a\xE9z");         // a stray Latin-1 byte is kept as it is
  EXPECT_EQ(zv::Utf8ToCp1252("\xC3"), "\xC3");             // a cut sequence likewise
}

// Bytes of each code page and their code points, as the published mapping tables give them, both ways.
TEST(TextCodec, CodePagesMapTheirLettersBothWays) {
  struct Case {
    int code_page;
    unsigned char byte;
    char32_t cp;
  } cases[] = {
      {1250, 0xA5, 0x0104}, {1250, 0xB3, 0x0142}, {1250, 0xBF, 0x017C}, {1250, 0xE6, 0x0107},  // Ą ł ż ć
      {1251, 0xA8, 0x0401}, {1251, 0xC0, 0x0410}, {1251, 0xFF, 0x044F}, {1251, 0x88, 0x20AC},  // Ё А я €
      {1253, 0xA2, 0x0386}, {1253, 0xC1, 0x0391}, {1253, 0xF9, 0x03C9}, {1253, 0xF2, 0x03C2},  // Ά Α ω ς
      {1254, 0xD0, 0x011E}, {1254, 0xFD, 0x0131}, {1255, 0xE0, 0x05D0}, {1255, 0xA4, 0x20AA},  // Ğ ı א ₪
      {1256, 0xC7, 0x0627}, {1256, 0x81, 0x067E}, {1257, 0xE0, 0x0105}, {1257, 0xAF, 0x00C6},  // ا پ ą Æ
      {1258, 0xD2, 0x0309}, {1258, 0xFE, 0x20AB}, {874, 0xA1, 0x0E01},  {874, 0x80, 0x20AC},   // hook above ₫ ก €
      {1252, 0x80, 0x20AC}, {1252, 0x9F, 0x0178}, {1252, 0xE9, 0x00E9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.code_page) + " byte " + std::to_string(c.byte));
    EXPECT_EQ(zv::CodePageToUnicode(c.byte, c.code_page), c.cp);
    EXPECT_EQ(zv::UnicodeToCodePage(c.cp, c.code_page), c.byte);
  }
  // Every byte of every code page comes back from UTF-8 as it was, the undefined ones too (1253 leaves 0xAA, 0xD2
  // and 0xFF undefined; Thai 0xDB-0xDE and 0xFC-0xFF).
  std::string all;
  for (int i = 1; i < 256; ++i) all.push_back(static_cast<char>(i));
  for (const int code_page : zv::SingleByteCodePages()) {
    EXPECT_EQ(zv::Utf8ToCodePage(zv::CodePageToUtf8(all, code_page), code_page), all) << code_page;
  }
  EXPECT_EQ(zv::CodePageToUnicode(0xAA, 1253), 0xAAu);
  EXPECT_EQ(zv::CodePageToUnicode(0xDB, 874), 0xDBu);
  // A letter of another alphabet is no byte of this one.
  EXPECT_EQ(zv::Utf8ToCodePage("\xCE\xA9-\xD0\x96", 1250), "?-?");       // Ω, Ж
  EXPECT_EQ(zv::Utf8ToCodePage("\xCE\xA9-\xD0\x96", 1251, 0), "-\xC6");  // left out when asked to
}

// The code point of byte `byte` of a code page as the C library's iconv reads it: an independent source of the
// published mappings. A byte iconv refuses (EILSEQ) is one the code page leaves undefined, which reads as the
// code point of its own value; nullopt when iconv knows no such code page or answers otherwise.
std::optional<char32_t> IconvReads(int code_page, unsigned char byte) {
  const iconv_t cd = iconv_open("UTF-32LE", ("WINDOWS-" + std::to_string(code_page)).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  char in = static_cast<char>(byte);
  char* in_at = &in;
  std::size_t in_left = 1;
  char32_t out[4] = {};
  char* out_at = reinterpret_cast<char*>(out);
  std::size_t out_left = sizeof out;
  const bool refused = iconv(cd, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1);
  const int error = errno;
  // 1255 and 1258 hold a letter back for a combining mark that may follow; the end of the input lets it go.
  if (!refused) iconv(cd, nullptr, nullptr, &out_at, &out_left);
  iconv_close(cd);
  if (refused) return error == EILSEQ ? std::optional<char32_t>(byte) : std::nullopt;
  if (sizeof out - out_left != sizeof(char32_t)) return std::nullopt;
  return out[0];
}

// Every byte of every code page reads as iconv reads it, and the code point writes back as that byte.
TEST(TextCodec, EveryByteOfEveryCodePageReadsAsIconvReadsIt) {
  for (const int code_page : zv::SingleByteCodePages()) {
    int differences = 0;
    for (int byte = 0; byte < 256; ++byte) {
      const std::optional<char32_t> expected = IconvReads(code_page, static_cast<unsigned char>(byte));
      ASSERT_TRUE(expected) << "iconv cannot read byte " << byte << " of windows-" << code_page;
      const char32_t read = zv::CodePageToUnicode(static_cast<unsigned char>(byte), code_page);
      const unsigned char written = zv::UnicodeToCodePage(*expected, code_page);
      if (read != *expected || written != byte) {
        ADD_FAILURE() << "windows-" << code_page << " byte 0x" << std::hex << std::uppercase << byte << ": iconv U+"
                      << static_cast<std::uint32_t>(*expected) << ", read as U+" << static_cast<std::uint32_t>(read)
                      << ", U+" << static_cast<std::uint32_t>(*expected) << " written as 0x" << int(written);
        if (++differences == 8) break;
      }
    }
  }
}

// The locale names the code page the way a desktop maps a language to its legacy one.
TEST(SystemCodePage, FollowsTheLocaleAndTheOverride) {
  const std::pair<const char*, int> locales[] = {
      {"pl_PL.UTF-8", 1250},
      {"cs_CZ", 1250},
      {"hu_HU.utf8", 1250},
      {"sr_RS@latin", 1250},
      {"sr_RS.UTF-8", 1251},
      {"ru_RU.UTF-8", 1251},
      {"uk_UA", 1251},
      {"uz_UZ@cyrillic", 1251},
      {"el_GR.UTF-8", 1253},
      {"tr_TR", 1254},
      {"az_AZ", 1254},
      {"he_IL.UTF-8", 1255},
      {"fa_IR", 1256},
      {"ar_EG", 1256},
      {"lt_LT", 1257},
      {"et_EE", 1257},
      {"vi_VN", 1258},
      {"th_TH.UTF-8", 874},
      {"de_DE.UTF-8", 1252},
      {"ja_JP.UTF-8", 1252},
      {"C", 1252},
      {"POSIX", 1252},
      {"", 1252},
  };
  for (const auto& [locale, code_page] : locales) EXPECT_EQ(zv::CodePageOfLocale(locale), code_page) << locale;

  EXPECT_EQ(zv::CodePageFromName("1251"), 1251);
  EXPECT_EQ(zv::CodePageFromName("Windows-1253"), 1253);
  EXPECT_EQ(zv::CodePageFromName("CP874"), 874);
  EXPECT_EQ(zv::CodePageFromName("932"), 0);  // double-byte: not an 8-bit text's code page here
  EXPECT_EQ(zv::CodePageFromName("windows-"), 0);
  EXPECT_EQ(zv::CodePageName(1250), "windows-1250");

  // The environment: ZV_CODE_PAGE first, then the first of LC_ALL, LC_CTYPE and LANG that is set.
  struct Env {
    const char *code_page, *lc_all, *lc_ctype, *lang;
    int expected;
    const char* refused;
  } envs[] = {
      {nullptr, nullptr, nullptr, "ru_RU.UTF-8", 1251, ""},
      {nullptr, nullptr, "el_GR.UTF-8", "ru_RU.UTF-8", 1253, ""},
      {nullptr, "pl_PL", "el_GR.UTF-8", "ru_RU.UTF-8", 1250, ""},
      {nullptr, "", "", "tr_TR", 1254, ""},  // an empty variable is not set
      {"windows-1257", "pl_PL", nullptr, nullptr, 1257, ""},
      {"koi8-r", nullptr, nullptr, "el_GR", 1253, "koi8-r"},  // a value naming no code page is refused
      {nullptr, nullptr, nullptr, nullptr, 1252, ""},
  };
  const char* const names[] = {"ZV_CODE_PAGE", "LC_ALL", "LC_CTYPE", "LANG"};
  std::optional<std::string> saved[4];
  for (int i = 0; i < 4; ++i)
    if (const char* v = std::getenv(names[i])) saved[i] = v;
  for (const Env& e : envs) {
    const char* const values[] = {e.code_page, e.lc_all, e.lc_ctype, e.lang};
    for (int i = 0; i < 4; ++i) values[i] ? setenv(names[i], values[i], 1) : unsetenv(names[i]);
    std::string refused;
    EXPECT_EQ(zv::CodePageFromEnvironment(&refused), e.expected) << e.lang;
    EXPECT_EQ(refused, e.refused);
  }
  for (int i = 0; i < 4; ++i) saved[i] ? setenv(names[i], saved[i]->c_str(), 1) : unsetenv(names[i]);

  // The one setter: every 8-bit conversion follows it; a code page it cannot use changes nothing.
  const int before = zv::SystemCodePage();
  zv::SetSystemCodePage(1251);
  EXPECT_EQ(zv::AnsiToUtf8("\xC0"), "\xD0\x90");
  EXPECT_EQ(zv::Utf8ToAnsi("\xD0\x90"), "\xC0");
  zv::SetSystemCodePage(932);
  EXPECT_EQ(zv::SystemCodePage(), 1251);
  zv::SetSystemCodePage(before);
}

// What a conversion would lose is named, each letter once, and which code pages would hold it.
TEST(SystemCodePage, LostLettersAreNamed) {
  const std::string question =
      "\xCE\x95\xCF\x81\xCF\x8E\xCF\x84\xCE\xB7\xCF\x83\xCE\xB7 "   // Ερώτηση
      "\xD0\x92\xD0\xBE\xD0\xBF\xD1\x80\xD0\xBE\xD1\x81 "           // Вопрос
      "\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xE8\xB3\xAA\xE5\x95\x8F";  // żółć 質問
  EXPECT_EQ(zv::LettersOutside(question, 1250),
            "\xCE\x95\xCF\x81\xCF\x8E\xCF\x84\xCE\xB7\xCF\x83"  // Ε ρ ώ τ η σ
            "\xD0\x92\xD0\xBE\xD0\xBF\xD1\x80\xD1\x81"          // В о п р с
            "\xE8\xB3\xAA\xE5\x95\x8F");                        // 質 問
  EXPECT_EQ(zv::LettersOutside("\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87", 1250), "");

  auto holding = zv::CodePagesHolding("\xCE\xA9\xCE\xB1\xD0\x96");  // Ω α Ж
  std::sort(holding.begin(), holding.end());
  EXPECT_EQ(holding, (std::vector<int>{1251, 1253}));
  EXPECT_EQ(zv::CodePagesHolding("\xCE\xA9\xCE\xB1"), std::vector<int>{1253});
  EXPECT_TRUE(zv::CodePagesHolding("\xE6\x97\xA5").empty());  // 日: in no 8-bit code page

  // A load deep in the document notes what its conversions lost in the innermost log.
  const int before = zv::SystemCodePage();
  zv::SetSystemCodePage(1252);
  {
    zv::LostLetterLog outer;
    zv::Utf8ToAnsi("\xCE\xA9");
    {
      zv::LostLetterLog inner;
      EXPECT_EQ(zv::Utf8ToAnsi("a\xD0\x96\xD0\x96\xC3\xA9"), "a??\xE9");
      EXPECT_EQ(inner.Letters(), "\xD0\x96");
    }
    EXPECT_EQ(outer.Letters(), "\xCE\xA9");
  }
  zv::SetSystemCodePage(before);
}

TEST(PercentEncode, KeepsOnlyUnreservedBytes) {
  EXPECT_EQ(zv::PercentEncode("aZ09-._~"), "aZ09-._~");
  EXPECT_EQ(zv::PercentEncode("a b&c=d/e?"), "a%20b%26c%3Dd%2Fe%3F");
  EXPECT_EQ(zv::PercentEncode("\xC3\xA9"), "%C3%A9");  // UTF-8 bytes one by one, upper-case digits
  EXPECT_EQ(zv::PercentEncode("my quiz/page 1.html", true), "my%20quiz/page%201.html");
}

TEST(Rounding, HalvesGoToEven) {
  const std::pair<double, long> cases[] = {{0.5, 0},   {1.5, 2},    {2.5, 2},    {3.5, 4},    {-0.5, 0},
                                           {-1.5, -2}, {2.4999, 2}, {2.5001, 3}, {99.5, 100}, {100.5, 100}};
  for (auto [in, out] : cases) EXPECT_EQ(zv::RoundHalfEven(in), out) << in;
}

class AtomicFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zv_atomic_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::permissions(dir_, fs::perms::owner_all);
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(AtomicFile, RegularFileExistsFollowsLinksAndRefusesFolders) {
  zv::WriteFileAtomic(dir_ / "a.txt", "a");
  fs::create_directory(dir_ / "folder");
  fs::create_symlink(dir_ / "a.txt", dir_ / "link");
  fs::create_symlink(dir_ / "gone.txt", dir_ / "dangling");
  EXPECT_TRUE(zv::RegularFileExists(dir_ / "a.txt"));
  EXPECT_TRUE(zv::RegularFileExists(dir_ / "link"));
  EXPECT_FALSE(zv::RegularFileExists(dir_ / "folder"));
  EXPECT_FALSE(zv::RegularFileExists(dir_ / "dangling"));
  EXPECT_FALSE(zv::RegularFileExists(dir_ / "missing.txt"));
  EXPECT_FALSE(zv::RegularFileExists(dir_ / "a.txt" / "below"));  // a file is no folder: no error escapes
}

TEST_F(AtomicFile, ReplacesContentAndLeavesNoTemporary) {
  const auto f = dir_ / "a.txt";
  zv::WriteFileAtomic(f, "first");
  zv::WriteFileAtomic(f, std::string("second\0x", 8));
  EXPECT_EQ(zv::ReadFileBytes(f), std::string("second\0x", 8));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(AtomicFile, FailedRenameIsReportedAndLeavesNoTemporary) {
  // A folder in the way makes the final rename fail, for root too.
  const auto target = dir_ / "a.txt";
  fs::create_directories(target / "inner");
  EXPECT_THROW(zv::WriteFileAtomic(target, "new"), zv::Error);
  EXPECT_TRUE(fs::is_directory(target / "inner"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// A replacement whose content another library writes: left uncommitted it leaves the old file and
// no part file; committed it takes the mode the old file had.
TEST_F(AtomicFile, ReplacementCommitsWithTheOldModeOrLeavesNothing) {
  const auto target = dir_ / "p.bin";
  zv::WriteFileAtomic(target, "old");
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  {
    zv::FileReplacement abandoned(target, ".p.bin.part");
    std::ofstream(abandoned.PartPath()) << "half";
  }
  EXPECT_EQ(zv::ReadFileBytes(target), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

  EXPECT_EQ(zv::ModeForReplacing(target), 0640u);
  zv::FileReplacement replacement(target, ".p.bin.part");
  std::ofstream(replacement.PartPath()) << "new";
  EXPECT_NO_THROW(replacement.Commit(zv::ModeForReplacing(target)));
  EXPECT_EQ(zv::ReadFileBytes(target), "new");
  EXPECT_EQ(static_cast<unsigned>(fs::status(target).permissions()) & 0777u, 0640u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

  const mode_t mask = ::umask(027);
  ::umask(mask);
  EXPECT_EQ(zv::ModeForReplacing(dir_ / "new.bin"), 0666u & ~mask);
}

// A file of a group's shared folder stays the group's after a save: the replacement takes the old
// file's group where the user may give it (a group of theirs; any group for root), and its mode.
TEST_F(AtomicFile, ReplacementKeepsTheOldFilesGroup) {
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
  if (!groups.empty())
    groups.resize(static_cast<std::size_t>(::getgroups(static_cast<int>(groups.size()), groups.data())));
  gid_t other = ::getegid();
  if (::geteuid() == 0) {
    other = ::getegid() + 1;
  } else {
    for (gid_t g : groups) other = g != ::getegid() ? g : other;
  }
  if (other == ::getegid()) GTEST_SKIP() << "the user belongs to one group only";
  const auto target = dir_ / "shared.pzv";
  zv::WriteFileAtomic(target, "old");
  ASSERT_EQ(::chown(target.c_str(), static_cast<uid_t>(-1), other), 0);
  ASSERT_EQ(::chmod(target.c_str(), 0664), 0);

  zv::FileReplacement replacement(target);
  std::ofstream(replacement.PartPath()) << "new";
  EXPECT_NO_THROW(replacement.Commit(zv::ModeForReplacing(target)));
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(zv::ReadFileBytes(target), "new");
  EXPECT_EQ(st.st_gid, other);
  EXPECT_EQ(st.st_mode & 0777, 0664u);
}

TEST_F(AtomicFile, MissingFolderAndMissingFileAreErrors) {
  EXPECT_THROW(zv::WriteFileAtomic(dir_ / "no" / "a.txt", "x"), zv::Error);
  try {
    zv::ReadFileBytes(dir_ / "none.bin");
    FAIL();
  } catch (const zv::Error& e) {
    EXPECT_EQ(e.id(), zv::Msg::CannotReadFile);
    EXPECT_NE(std::string(e.what()).find("none.bin"), std::string::npos);
  }
}

// Files whose size says nothing of their content: empty, a folder, a kernel file of size 0 that
// still has text, and one larger than a read at once.
TEST_F(AtomicFile, ReadTakesWhatTheFileHoldsWhateverItsSizeSays) {
  zv::WriteFileAtomic(dir_ / "empty", "");
  EXPECT_EQ(zv::ReadFileBytes(dir_ / "empty"), "");
  EXPECT_THROW(zv::ReadFileBytes(dir_), zv::Error);
  EXPECT_EQ(zv::ReadFileBytes("/proc/self/cmdline").empty(), false);
  std::string big(300000, 'a');
  for (std::size_t i = 0; i < big.size(); i += 997) big[i] = static_cast<char>(i % 251);
  zv::WriteFileAtomic(dir_ / "big", big);
  EXPECT_EQ(zv::ReadFileBytes(dir_ / "big"), big);
}
