/*
 * Checks how TTemplateParser fills `<?=$name?>` placeholders from added pairs. Names match without
 * regard to case, and the text is scanned once. The first pair added for a name wins. Unknown or
 * unclosed placeholders stay as written. A loaded file keeps its line ends, ClearPairs drops
 * earlier pairs, and a missing file throws Error.
 */
#include "reports/template_parser.h"

#include <gtest/gtest.h>

#include "platform/atomic_file.h"
#include "platform/error.h"
#include "reports/reports_fakes.h"

namespace zv {
namespace {

struct RenderCase {
  const char* name;
  std::string text;
  std::vector<TParamValuePair> pairs;
  std::string expected;
};

TEST(TemplateParser, RendersPlaceholders) {
  const std::vector<RenderCase> cases = {
      {"every occurrence", "<?=$a?>-<?=$a?>", {{"a", "x"}}, "x-x"},
      {"name ignores case", "<?=$Title?> <?=$TITLE?>", {{"title", "T"}}, "T T"},
      {"unknown placeholder stays", "<?=$a?><?=$b?>", {{"a", "1"}}, "1<?=$b?>"},
      {"value is not scanned again", "<?=$a?><?=$b?>", {{"a", "<?=$b?>"}, {"b", "2"}}, "<?=$b?>2"},
      {"first pair of a name wins", "<?=$a?>", {{"a", "1"}, {"A", "2"}}, "1"},
      {"values go in as they are", "<td><?=$v?></td>", {{"v", "<b>&</b>"}}, "<td><b>&</b></td>"},
      {"unclosed placeholder stays", "x <?=$a", {{"a", "1"}}, "x <?=$a"},
      {"stray opening before a placeholder", "<?=$<?=$a?>", {{"a", "1"}}, "<?=$1"},
      {"empty value", "[<?=$a?>]", {{"a", ""}}, "[]"},
      {"no placeholders", "plain text", {{"a", "1"}}, "plain text"},
  };
  for (const RenderCase& c : cases) {
    TTemplateParser parser;
    parser.SetTemplate(c.text);
    // Pairs go in in list order, so the "first pair of a name wins" case relies on "a" being added
    // before "A".
    for (const auto& p : c.pairs) parser.AddPair(p.name, p.value);
    EXPECT_EQ(parser.Render(), c.expected) << c.name;
  }
}

TEST(TemplateParser, ClearPairsAndLoadTemplate) {
  TempFolder folder;
  WriteFileAtomic(folder.path() / "t.html", "<p><?=$x?></p>\r\n");
  TTemplateParser parser;
  parser.LoadTemplate(folder.path() / "t.html");
  parser.AddPair("x", "1");
  EXPECT_EQ(parser.Render(), "<p>1</p>\r\n");
  // After ClearPairs the old "1" is gone, so the new pair for "x" renders "2" instead of losing to
  // the earlier pair as first of its name.
  parser.ClearPairs();
  parser.AddPair("x", "2");
  EXPECT_EQ(parser.Render(), "<p>2</p>\r\n");
  EXPECT_THROW(parser.LoadTemplate(folder.path() / "missing.html"), Error);
}

}  // namespace
}  // namespace zv
