#pragma once
// The main window's speech commands over the open quiz: "Apply To All" speaks every item text into its
// sound file, "Remove Audio" deletes all of them, the Text-to-Speech menu chooses the voice, and the text
// callbacks give the five sound panels of the Text page their texts.

#include <QString>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "audio/speech_batch.h"

class QMenu;
class QAction;

namespace zv {

class TQuiz;

// Every speakable text of the quiz with its caption and sound file, in outline order: the introduction,
// per question its text, correct, incorrect and review feedback and (single answer and word bank) each
// answer's feedback, then the result info, passed and failed messages and each grade's message.
std::vector<SpeechItem> BuildSpeechJob(const TQuiz& quiz, bool speak_answers);
// The sound files of the same items.
std::vector<std::filesystem::path> SpeechJobFiles(const TQuiz& quiz);

// Speaks the whole job behind the progress window; a failure is reported naming the item.
SpeechBatchResult SpeakAll(TQuiz& quiz);
// "Apply To All" and "Remove Audio": ask first, run, then refresh_panels (the five panels re-read their files).
void ApplySpeechToAll(TQuiz& quiz, const std::function<void()>& refresh_panels);
void RemoveAllAudio(TQuiz& quiz, const std::function<void()>& refresh_panels);

// The texts of the Text page's sound panels (8-bit speech markup (system code page)), for the current question or
// answer; `text` stays as it was when there is none.
void GetQuestionSpeechText(const TQuiz* quiz, std::string& text);
void GetCorrectFeedbackText(const TQuiz* quiz, std::string& text);
void GetWrongFeedbackText(const TQuiz* quiz, std::string& text);
void GetReviewText(const TQuiz* quiz, std::string& text);
void GetAnswerFeedbackText(const TQuiz* quiz, std::string& text);

// A wide (UTF-8) text the author typed, plain or HTML, as speakable 8-bit text: for the panels of
// the quiz properties dialog (introduction, result messages).
std::string WideSpeechText(const std::string& utf8);

// The Edit > Text-to-Speech submenu: "Convert Answers", the installed voices (rebuilt each time the menu
// opens, the chosen one ticked) and "More Voices...". list_voices defaults to the synthesiser's list.
void SetUpSpeechMenu(QMenu* menu, std::function<void(std::vector<std::string>&)> list_voices = {});
// The voice a menu caption names: trimmed, without "&"; empty leaves the choice as it was.
std::string VoiceFromCaption(const QString& caption);
// Where "More Voices..." leads.
inline constexpr const char* kMoreVoicesAddress =
    "https://github.com/espeak-ng/espeak-ng/blob/master/docs/languages.md";

}  // namespace zv
