// The spelling check over a quiz: the walk through its texts, replacements with their ranges and
// undo, the session's answers, the options and the author's word lists, with a small dictionary
// written by the test.
#include "document/outline/outline_editor.h"
#include "document/spelling/spell_checker.h"

#include <gtest/gtest.h>

#include <fstream>

#include "document/spelling/hunspell_dictionary.h"
#include "document/spelling/quiz_parser.h"
#include "platform/error.h"
#include "platform/text_codec.h"
#include "recording_host.h"

namespace zv {
namespace {

using zv_test::QuizFixture;

class Spelling : public QuizFixture {
 protected:
  void SetUp() override {
    QuizFixture::SetUp();
    folder = std::filesystem::temp_directory_path() / ("zv_spell_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "dict");
    std::ofstream(folder / "dict" / "xx_TEST.aff") << "SET UTF-8\nTRY esianrtolcdugmfphbyvkw\n";
    std::ofstream(folder / "dict" / "xx_TEST.dic")
        << "17\nthe\ncat\nsat\non\nmat\nword\nhere\nsee\nnow\ndog\nis\na\ncaf\xC3\xA9\nred\nblue\nsky\nor\n";
    dictionary = std::make_unique<HunspellDictionary>("xx_TEST", std::vector{folder / "dict"});
    user = std::make_unique<SpellUserData>(folder / "user");
  }
  void TearDown() override {
    dictionary.reset();
    QuizFixture::TearDown();
    std::filesystem::remove_all(folder);
  }

  // A category "Sky" with one single-answer question per text.
  TCategory* Questions(const std::vector<std::string>& texts) {
    TCategory* c = quiz->AddCategory();
    c->SetName("Sky");
    for (const std::string& t : texts) c->AddQuestion()->SetQuestionText(t);
    return c;
  }
  // Every word the session questions, answering each with Ignore.
  std::vector<std::string> Questioned(const SpellOptions& options = {}) {
    TQuizParser parser(*quiz);
    parser.Initialize(&zv::EditorOf(quiz->Categories[0]->NameText));
    SpellSession session(parser, *dictionary, *user, options);
    std::vector<std::string> words;
    while (session.Next()) {
      words.push_back(session.Prompt().Word);
      session.Ignore();
    }
    return words;
  }

  std::filesystem::path folder;
  std::unique_ptr<HunspellDictionary> dictionary;
  std::unique_ptr<SpellUserData> user;
};

std::vector<std::pair<int, int>> MarkedRanges(const std::vector<TTextFormatData>& list) {
  std::vector<std::pair<int, int>> out;
  for (const auto& r : list) out.emplace_back(r.From, r.To);
  return out;
}

TEST_F(Spelling, WalkVisitsNamesScenariosQuestionsAndPairTextsInOrder) {
  TCategory* c = quiz->AddCategory();
  TQuestion* hidden = c->AddQuestion();  // its scenario is not included
  hidden->ScenarioText.SetText("hidden");
  TQuestion* match = c->AddQuestion();
  match->SetType(kMatch);
  match->SetScenarioIncluded(true);
  auto* p1 = dynamic_cast<TAnswerPair*>(match->AddAnswer());
  auto* p2 = dynamic_cast<TAnswerPair*>(match->AddAnswer());
  TCategory* empty = quiz->AddCategory();
  ASSERT_TRUE(p1 && p2);

  TQuizParser parser(*quiz);
  const std::vector<TQEdit*> expected = {
      &EditorOf(c->NameText),         &EditorOf(hidden->QuestionText), &EditorOf(match->ScenarioText),
      &EditorOf(match->QuestionText), &EditorOf(p1->ChoiceText),       &EditorOf(p1->MatchText),
      &EditorOf(p2->ChoiceText),      &EditorOf(p2->MatchText),        &EditorOf(empty->NameText)};
  EXPECT_EQ(parser.WalkOrder(), expected);

  // MoveNext crosses into the next text past the end, and past the end limit.
  c->SetName("ab");
  hidden->SetQuestionText("xyz");
  parser.Initialize(&zv::EditorOf(c->NameText));
  EXPECT_EQ(parser.GetChar(), 'a');
  EXPECT_TRUE(parser.MoveNext());
  EXPECT_TRUE(parser.MoveNext());
  EXPECT_EQ(parser.GetChar(), '\0');
  EXPECT_TRUE(parser.MoveNext());
  EXPECT_EQ(parser.CurrentEdit(), &EditorOf(hidden->QuestionText));
  EXPECT_EQ(parser.GetPosition(), 1);
  parser.SetPosition(2, 1);
  EXPECT_TRUE(parser.MoveNext());
  EXPECT_EQ(parser.GetPosition(), 2);  // up to the limit, not past it
  EXPECT_TRUE(parser.MoveNext());
  EXPECT_EQ(parser.CurrentEdit(), &EditorOf(match->ScenarioText));
  EXPECT_FALSE(parser.EndLimitOn());

  // The end of the walk clears the focused text's selection.
  parser.Initialize(&zv::EditorOf(empty->NameText));
  Outline(*quiz).SetCurrentEdit(&zv::EditorOf(hidden->QuestionText));
  zv::EditorOf(hidden->QuestionText).SelAnchor = 1;
  zv::EditorOf(hidden->QuestionText).SelLength = 2;
  parser.SetPosition(100, 0);
  EXPECT_FALSE(parser.MoveNext());
  EXPECT_FALSE(zv::EditorOf(hidden->QuestionText).HasSelection());
}

TEST_F(Spelling, ReplacementMovesLaterRangesAndUndoBringsTextAndRangesBack) {
  struct Case {
    const char* text;
    int word_start, word_length;
    const char* replacement;
    std::vector<std::pair<int, int>> bold_before, bold_after;
    const char* text_after;
  };
  const Case cases[] = {
      // Same length: later ranges stay.
      {"teh cat", 1, 3, "the", {{5, 7}}, {{5, 7}}, "the cat"},
      // Three letters to five: later ranges move two to the right.
      {"abc dog sat", 1, 3, "abcde", {{5, 7}, {9, 11}}, {{7, 9}, {11, 13}}, "abcde dog sat"},
      // Shorter: they move left.
      {"abcdef x", 1, 6, "ab", {{8, 8}}, {{4, 4}}, "ab x"},
      // Ranges before the word are untouched; the word's own formatting goes with it.
      {"see wrod now", 5, 4, "word", {{1, 3}, {5, 8}}, {{1, 3}}, "see word now"},
      // A range around the word keeps its parts on either side.
      {"see wrod now", 5, 4, "words", {{1, 12}}, {{1, 4}, {10, 13}}, "see words now"},
  };
  TCategory* c = Questions({""});
  TQEdit* e = &zv::EditorOf(c->Questions[0]->QuestionText);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    e->Doc.SetText(k.text);
    e->Doc.BoldRanges.clear();
    for (auto [a, b] : k.bold_before) e->Doc.AddBold(a, b);
    e->Doc.ItalicRanges = {TTextFormatData{k.word_start + k.word_length, static_cast<int>(std::string(k.text).size())}};
    const auto italic_before = MarkedRanges(e->Doc.ItalicRanges);
    quiz->SetModified(false);

    TQuizParser parser(*quiz);
    parser.Initialize(e);
    parser.SetPosition(k.word_start + k.word_length, 0);
    parser.SelectWord(k.word_length);
    parser.ReplaceWord(k.replacement);
    EXPECT_EQ(e->Doc.Text, k.text_after);
    EXPECT_EQ(MarkedRanges(e->Doc.BoldRanges), k.bold_after);
    EXPECT_EQ(parser.GetPosition(), k.word_start + static_cast<int>(std::string(k.replacement).size()));
    EXPECT_TRUE(quiz->Modified);

    e->Undo();
    EXPECT_EQ(e->Doc.Text, k.text);
    EXPECT_EQ(MarkedRanges(e->Doc.BoldRanges), k.bold_before);
    EXPECT_EQ(MarkedRanges(e->Doc.ItalicRanges), italic_before);
    EXPECT_FALSE(e->CanUndo());  // one step, earlier history gone
  }
}

TEST_F(Spelling, EndLimitFollowsTheReplacement) {
  TCategory* c = Questions({"abc dog"});
  TQuizParser parser(*quiz);
  parser.Initialize(&zv::EditorOf(c->Questions[0]->QuestionText));
  parser.SetPosition(7, 1);
  parser.SetPosition(4, 0);
  parser.SelectWord(3);
  parser.ReplaceWord("abcde");
  EXPECT_EQ(parser.EndLimit(), 9);
}

TEST_F(Spelling, SessionQuestionsWordsTheOptionsDoNotExclude) {
  Questions({"The cat sat on teh mat", "see www.exampel.com or mial@hots.com now", "a cat2 NASA abc123 77 dog",
             "Caf\xE9 is red"});
  EXPECT_EQ(Questioned(), (std::vector<std::string>{"teh"}));

  SpellOptions strict;
  strict.IgnoreNumbers = false;
  strict.IgnoreInternet = false;
  strict.IgnoreAbbreviations = false;
  EXPECT_EQ(Questioned(strict), (std::vector<std::string>{"teh", "www", "exampel", "com", "mial", "hots", "com", "cat2",
                                                          "NASA", "abc123"}));
}

TEST_F(Spelling, RepeatedWordOffersTheWordOnceAndChangeRemovesTheRepetition) {
  TCategory* c = Questions({"the the cat"});
  TQuizParser parser(*quiz);
  parser.Initialize(&zv::EditorOf(c->NameText));
  SpellSession session(parser, *dictionary, *user, {});
  ASSERT_TRUE(session.Next());
  EXPECT_TRUE(session.Prompt().Repeated);
  EXPECT_EQ(session.Prompt().Word, "the the");
  EXPECT_TRUE(session.Suggestions().empty());
  session.Change("");
  EXPECT_FALSE(session.Next());
  EXPECT_EQ(c->Questions[0]->GetQuestionText(), "the cat");
}

TEST_F(Spelling, ChangeAllReachesEveryQuestionAndUndoTakesItAllBack) {
  TCategory* c = Questions({"teh cat", "a dog", "teh sky teh mat"});
  c->Questions[2]->QuestionText.AddBold(9, 11);
  TQuizParser parser(*quiz);
  parser.Initialize(&zv::EditorOf(c->NameText));
  SpellSession session(parser, *dictionary, *user, {});
  ASSERT_TRUE(session.Next());
  EXPECT_EQ(session.Prompt().Word, "teh");
  EXPECT_EQ(session.Suggestions().front(), "the");
  session.ChangeAll("the");
  EXPECT_FALSE(session.Next());  // the other two changed without asking
  EXPECT_EQ(c->Questions[0]->GetQuestionText(), "the cat");
  EXPECT_EQ(c->Questions[2]->GetQuestionText(), "the sky the mat");
  EXPECT_EQ(MarkedRanges(c->Questions[2]->QuestionText.BoldRanges), (std::vector<std::pair<int, int>>{}));

  ASSERT_TRUE(session.CanUndo());
  session.Undo();
  EXPECT_EQ(c->Questions[0]->GetQuestionText(), "teh cat");
  EXPECT_EQ(c->Questions[2]->GetQuestionText(), "teh sky teh mat");
  EXPECT_EQ(MarkedRanges(c->Questions[2]->QuestionText.BoldRanges), (std::vector<std::pair<int, int>>{{9, 11}}));
  ASSERT_TRUE(session.Next());  // the first one is questioned again
  EXPECT_EQ(parser.CurrentEdit(), &EditorOf(c->Questions[0]->QuestionText));
  EXPECT_EQ(parser.GetPosition(), 1);
  EXPECT_FALSE(session.CanUndo());
}

TEST_F(Spelling, ChangeFollowsTheCheckedTextWhateverHasTheFocus) {
  TCategory* c = Questions({"red sky", "a cta here", "blue sky"});
  TQuizParser parser(*quiz);
  parser.Initialize(&zv::EditorOf(c->NameText));
  SpellSession session(parser, *dictionary, *user, {});
  ASSERT_TRUE(session.Next());
  EXPECT_EQ(session.Prompt().Word, "cta");
  EXPECT_EQ(Outline(*quiz).CurrentEdit, &zv::EditorOf(c->Questions[1]->QuestionText));

  // The author clicks into and edits another text; the change still lands on the checked word.
  TQEdit* other = &zv::EditorOf(c->Questions[0]->QuestionText);
  Outline(*quiz).SetCurrentEdit(other);
  other->Doc.SetText("red sky now");
  session.Change("cat");
  EXPECT_EQ(c->Questions[1]->GetQuestionText(), "a cat here");
  EXPECT_EQ(other->Doc.Text, "red sky now");
  EXPECT_FALSE(session.Next());
}

TEST_F(Spelling, EditsToTheCheckedTextAreLookedAtAgainNotOverwritten) {
  TCategory* c = Questions({"a cta here", "teh end"});
  TQuizParser parser(*quiz);
  parser.Initialize(&zv::EditorOf(c->NameText));
  SpellSession session(parser, *dictionary, *user, {});
  ASSERT_TRUE(session.Next());
  ASSERT_EQ(session.Prompt().Word, "cta");

  // The word moved: the change is not made at the old place, the word is questioned where it is now.
  c->Questions[0]->QuestionText.SetText("see a cta here");
  session.Change("cat");
  EXPECT_EQ(c->Questions[0]->GetQuestionText(), "see a cta here");
  ASSERT_TRUE(session.Next());
  EXPECT_EQ(session.Prompt().Word, "cta");
  session.Change("cat");
  EXPECT_EQ(c->Questions[0]->GetQuestionText(), "see a cat here");

  // The question being checked is removed: the walk goes on with the text that took its place.
  ASSERT_TRUE(session.Next());
  ASSERT_EQ(session.Prompt().Word, "teh");
  c->DeleteQuestion(1);
  c->AddQuestion()->SetQuestionText("a dgo");
  session.Ignore();
  ASSERT_TRUE(session.Next());
  EXPECT_EQ(session.Prompt().Word, "dgo");
}

TEST_F(Spelling, AddedWordsAndAutoCorrectionsLastBeyondTheSession) {
  TCategory* c = Questions({"Zentrova has a cta"});
  {
    TQuizParser parser(*quiz);
    parser.Initialize(&zv::EditorOf(c->NameText));
    SpellSession session(parser, *dictionary, *user, {});
    ASSERT_TRUE(session.Next());
    EXPECT_EQ(session.Prompt().Word, "Zentrova");
    session.Add();
    ASSERT_TRUE(session.Next());
    EXPECT_EQ(session.Prompt().Word, "has");
    session.Ignore();
    ASSERT_TRUE(session.Next());
    session.AddAutoCorrect("cat");
    EXPECT_FALSE(session.Next());
  }
  EXPECT_EQ(c->Questions[0]->GetQuestionText(), "Zentrova has a cat");

  c->Questions[0]->SetQuestionText("Zentrova a cta");
  SpellUserData later(folder / "user");
  later.Load();
  EXPECT_EQ(later.Words, (std::set<std::string>{"Zentrova"}));
  HunspellDictionary fresh("xx_TEST", {folder / "dict"});
  TQuizParser parser(*quiz);
  parser.Initialize(&zv::EditorOf(c->NameText));
  SpellSession session(parser, fresh, later, {});
  EXPECT_FALSE(session.Next());
  EXPECT_EQ(c->Questions[0]->GetQuestionText(), "Zentrova a cat");
}

TEST_F(Spelling, LearnedReplacementsComeFirst) {
  Questions({"teh", "teh"});
  user->Learned["teh"]["tea"] = 2;
  TQuizParser parser(*quiz);
  parser.Initialize(&zv::EditorOf(quiz->Categories[0]->NameText));
  SpellSession session(parser, *dictionary, *user, {});
  ASSERT_TRUE(session.Next());
  EXPECT_EQ(session.Suggestions().front(), "tea");
  session.Change("the");
  ASSERT_TRUE(session.Next());
  session.Change("the");
  ASSERT_TRUE(session.Next() == false);
  user->Load();
  EXPECT_EQ(user->Learned["teh"]["the"], 2);
  EXPECT_EQ(session.Suggestions().size(), 0u);
}

// Counts at the end of the integer range (or beyond it) keep their order and survive another pick.
TEST_F(Spelling, LearnedCountsAtTheIntegerLimitStayInOrder) {
  Questions({"teh"});
  std::filesystem::create_directories(folder / "user");
  std::ofstream(user->LearningFile()) << "teh\tthe\t2147483647\nteh\ttea\t99999999999999999999999\n"
                                      << "teh\tten\t5\nteh\ttax\t-3\nteh\ttoe\t7x\n";
  user->Load();
  EXPECT_EQ(user->Learned["teh"].count("tax"), 0u);
  EXPECT_EQ(user->Learned["teh"].count("toe"), 0u);
  TQuizParser parser(*quiz);
  parser.Initialize(&zv::EditorOf(quiz->Categories[0]->NameText));
  SpellSession session(parser, *dictionary, *user, {});
  ASSERT_TRUE(session.Next());
  session.Change("the");
  user->Load();
  const auto& picks = user->Learned["teh"];
  EXPECT_GT(picks.at("the"), picks.at("ten"));
  EXPECT_GT(picks.at("tea"), picks.at("ten"));
  EXPECT_GE(picks.at("the"), picks.at("tea"));
}

TEST_F(Spelling, DictionaryTakesEightBitWordsAndRefusesUnknownLanguages) {
  EXPECT_TRUE(dictionary->Check("caf\xE9"));
  EXPECT_FALSE(dictionary->Check("cafe"));
  const std::vector<std::string> s = dictionary->Suggest("cafe");
  EXPECT_NE(std::find(s.begin(), s.end(), "caf\xE9"), s.end());
  EXPECT_EQ(InstalledSpellLanguages({folder / "dict", folder / "none"}), (std::vector<std::string>{"xx_TEST"}));
  EXPECT_THROW(HunspellDictionary("../dict/xx_TEST", {folder / "user"}), Error);
  EXPECT_THROW(HunspellDictionary("yy_NONE", {folder / "dict"}), Error);
}

// Under the Central European code page, words of Polish letters are whole words, and a dictionary in ISO-8859-2
// (whose bytes for ą and ś differ from the code page's) is asked in its own encoding, its suggestions brought back.
TEST_F(Spelling, WordsOfTheCodePagesLettersMeetADictionaryOfAnotherEncoding) {
  struct CodePageScope {
    CodePageScope() { SetSystemCodePage(1250); }
    ~CodePageScope() { SetSystemCodePage(1252); }
  } code_page;
  std::ofstream(folder / "dict" / "pl_TEST.aff") << "SET ISO8859-2\nTRY aeoiyuzsclnrkmdptgwbhjcf\n";
  // łąka, żółć, świat in ISO-8859-2.
  std::ofstream(folder / "dict" / "pl_TEST.dic") << "3\n\xB3\xB1ka\n\xBF\xF3\xB3\xE6\n\xB6wiat\n";
  dictionary = std::make_unique<HunspellDictionary>("pl_TEST", std::vector{folder / "dict"});
  EXPECT_TRUE(dictionary->Check("\xB3\xB9ka"));      // łąka in windows-1250
  EXPECT_TRUE(dictionary->Check("\x9Cwiat"));        // świat
  EXPECT_FALSE(dictionary->Check("\xB3\xB9k\xB9"));  // łąką
  const std::vector<std::string> s = dictionary->Suggest("\xB3\xB9k\xB9");
  EXPECT_NE(std::find(s.begin(), s.end(), "\xB3\xB9ka"), s.end());
  // "Żółć łąką świat": of the question only the misspelt word, whole (the category's English name is no Polish word).
  Questions({"\xAF\xF3\xB3\xE6 \xB3\xB9k\xB9 \x9Cwiat"});
  EXPECT_EQ(Questioned(), (std::vector<std::string>{"Sky", "\xB3\xB9k\xB9"}));
}

}  // namespace
}  // namespace zv
