/*
 * Turns the open quiz into speech work and menu actions. EachItem walks the quiz once, in outline
 * order, and hands its callback each item's caption, a text getter and the item's sound file.
 * BuildSpeechJob calls the getters, while SpeechJobFiles only collects the files, so both list the
 * same items in the same order. SpeakAll runs the job behind the progress window from
 * AudioServices and names a failed item in an error box. The two menu commands ask before acting
 * and then refresh the panels, and SetUpSpeechMenu rebuilds the voice list each time the menu
 * opens.
 */
#include "audio/ui/speech_commands.h"

#include <QActionGroup>
#include <QMenu>

#include "audio/speech.h"
#include "audio/ui/sound_services.h"
#include "document/environment/settings_data.h"
#include "document/model/quiz.h"
#include "platform/shell_open.h"
#include "platform/strings.h"
#include "platform/text_codec.h"

namespace zv {

namespace {

// Numbers are 1-based as the caller passes them; the item captions below extend this caption with
// "/" and a kind label.
std::string QuestionCaption(int category, int question) {
  return TextF(Msg::SndCategory, {std::to_string(category)}) + "/" +
         TextF(Msg::SndQuestion, {std::to_string(question)});
}

// The items of the job with or without their texts.
template <typename Add>
void EachItem(const TQuiz& quiz, bool speak_answers, Add add) {
  // The text is passed as a getter so that a caller wanting only the files never converts any
  // text. The getter captures the loop's objects by reference, so it must be called before add
  // returns.
  add(
      Text(Msg::SndIntroduction), [&] { return WideSpeechText(quiz.Settings.IntroductionText); },
      quiz.GetIntroAudioFileName());
  for (std::size_t i = 0; i < quiz.Categories.size(); ++i) {
    const TCategory& c = *quiz.Categories[i];
    for (std::size_t j = 0; j < c.Questions.size(); ++j) {
      const TQuestion& q = *c.Questions[j];
      // Indices become 1-based, so the second question of the first category is captioned with 1
      // and 2.
      const std::string caption = QuestionCaption(static_cast<int>(i + 1), static_cast<int>(j + 1));
      add(
          caption, [&] { return q.GetSpeechText(speak_answers); }, q.GetAudioFileName());
      add(
          caption + "/" + Text(Msg::SndCorrect), [&] { return WideSpeechText(q.CorrectFeedback); },
          q.GetCorrectAudioFileName());
      add(
          caption + "/" + Text(Msg::SndIncorrect), [&] { return WideSpeechText(q.WrongFeedback); },
          q.GetWrongAudioFileName());
      add(
          caption + "/" + Text(Msg::SndReview), [&] { return PlainSpeechText(q.ReviewText); },
          q.GetReviewAudioFileName());
      // Answer feedback items exist only for questions that allow feedback by answer, so the item
      // count varies per question; sharing this walk keeps the job and its file list in step.
      if (!q.AllowsFeedbackByAnswer()) continue;
      for (std::size_t k = 0; k < q.Answers.size(); ++k) {
        const TAnswer& a = *q.Answers[k];
        add(
            caption + "/" + TextF(Msg::SndAnswer, {std::to_string(k + 1)}), [&] { return PlainSpeechText(a.Feedback); },
            a.GetAudioFileName());
      }
    }
  }
  add(
      Text(Msg::SndInfo), [&] { return WideSpeechText(quiz.Settings.InfoMessage); }, quiz.GetInfoAudioFileName());
  add(
      Text(Msg::SndOnPass), [&] { return WideSpeechText(quiz.Settings.PassMessage); }, quiz.GetPassAudioFileName());
  add(
      Text(Msg::SndOnFail), [&] { return WideSpeechText(quiz.Settings.FailMessage); }, quiz.GetFailAudioFileName());
  // The grade status is converted to UTF-8 because captions are later read with
  // QString::fromStdString, which expects UTF-8.
  for (const auto& g : quiz.Grades.Items)
    add(
        AnsiToUtf8(g->Status), [&] { return PlainSpeechText(g->Message); }, g->GetAudioFileName(quiz.QuizFolder));
}

// Adapts the progress window to the batch's host interface: the item caption becomes the info
// line, and the window supplies position and cancel.
class WindowHost final : public SpeechBatchHost {
 public:
  explicit WindowHost(SoundProgressWindow& w) : w_(w) {}
  void ShowItem(const std::string& caption) override { w_.SetInfo(QString::fromStdString(caption)); }
  void SetPosition(int percent) override { w_.SetPosition(percent & 0xFFFF); }
  bool Cancelled() override { return w_.IsCancelled(); }

 private:
  SoundProgressWindow& w_;
};

}  // namespace

std::string WideSpeechText(const std::string& utf8) { return PlainSpeechText(Utf8ToAnsi(utf8)); }

std::vector<SpeechItem> BuildSpeechJob(const TQuiz& quiz, bool speak_answers) {
  std::vector<SpeechItem> items;
  // The getter runs here, while the references it captured are still valid.
  EachItem(quiz, speak_answers, [&](const std::string& caption, auto text, const std::filesystem::path& file) {
    items.push_back({caption, text(), file});
  });
  return items;
}

std::vector<std::filesystem::path> SpeechJobFiles(const TQuiz& quiz) {
  std::vector<std::filesystem::path> files;
  // The getter is never called, so passing false for speak_answers does not change the files
  // listed.
  EachItem(quiz, false, [&](const std::string&, auto, const std::filesystem::path& file) { files.push_back(file); });
  return files;
}

SpeechBatchResult SpeakAll(TQuiz& quiz) {
  // The Convert Answers setting is read once, so toggling it during the run has no effect on this
  // job.
  const std::vector<SpeechItem> items = BuildSpeechJob(quiz, SettingsData.SpeechConvertAnswers);
  SpeechBatchResult r;
  {
    // The window lives only in this block, so it is closed and the other windows are enabled again
    // before any error box appears.
    std::unique_ptr<SoundProgressWindow> window = AudioServices().MakeProgress();
    WindowHost host(*window);
    // Runs the batch overload with the Speak service and a tts.wav path in the quiz folder.
    r = zv::SpeakAll(items, quiz.QuizFolder / "tts.wav", AudioServices().Speak, host);
  }
  // A non-negative Failed indexes the item that failed; a negative value shows no message.
  if (r.Failed >= 0) {
    // A SpeechFailed result gets the fixed text; every other failure kind reports its Status
    // number.
    const QString why = r.Failure == SpeakResult::SpeechFailed
                            ? QString::fromUtf8(Text(Msg::SndSpeechFailed))
                            : QString::fromStdString(TextF(Msg::SndEncodeFailed, {std::to_string(r.Status)}));
    AudioServices().ShowMsg(kMsgError, QString::fromStdString(TextF(Msg::SndBatchFailed, {items[r.Failed].Caption})),
                            why);
  }
  return r;
}

void ApplySpeechToAll(TQuiz& quiz, const std::function<void()>& refresh_panels) {
  // Any answer other than Yes, including closing the box, leaves the quiz untouched.
  if (AudioServices().ShowMsg(kMsgQuestion, QString::fromUtf8(Text(Msg::SndApplyToAllQuestion)), QString()) != 1)
    return;
  SpeakAll(quiz);
  if (refresh_panels) refresh_panels();
}

void RemoveAllAudio(TQuiz& quiz, const std::function<void()>& refresh_panels) {
  if (AudioServices().ShowMsg(kMsgQuestion, QString::fromUtf8(Text(Msg::SndRemoveAllQuestion)), QString()) != 1) return;
  // Deletes the files of every item, including the per-answer ones of questions that allow answer
  // feedback.
  RemoveAudioFiles(SpeechJobFiles(quiz));
  if (refresh_panels) refresh_panels();
}

// With no quiz or no current question, the getter is not reached and text keeps its old value.
void GetQuestionSpeechText(const TQuiz* quiz, std::string& text) {
  if (const TQuestion* q = quiz ? quiz->GetCurrentQuestion() : nullptr)
    text = q->GetSpeechText(SettingsData.SpeechConvertAnswers);
}
void GetCorrectFeedbackText(const TQuiz* quiz, std::string& text) {
  if (const TQuestion* q = quiz ? quiz->GetCurrentQuestion() : nullptr) text = WideSpeechText(q->CorrectFeedback);
}
void GetWrongFeedbackText(const TQuiz* quiz, std::string& text) {
  if (const TQuestion* q = quiz ? quiz->GetCurrentQuestion() : nullptr) text = WideSpeechText(q->WrongFeedback);
}
void GetReviewText(const TQuiz* quiz, std::string& text) {
  if (const TQuestion* q = quiz ? quiz->GetCurrentQuestion() : nullptr) text = PlainSpeechText(q->ReviewText);
}
void GetAnswerFeedbackText(const TQuiz* quiz, std::string& text) {
  if (const TAnswer* a = quiz ? quiz->GetCurrentAnswer() : nullptr) text = PlainSpeechText(a->Feedback);
}

// For example, " &English " becomes "English"; every '&' is removed, not only the first.
std::string VoiceFromCaption(const QString& caption) {
  QString name = caption;
  name.remove('&');
  return name.trimmed().toStdString();
}

void SetUpSpeechMenu(QMenu* menu, std::function<void(std::vector<std::string>&)> list_voices) {
  // An empty function falls back to the synthesiser's own list.
  if (!list_voices) list_voices = [](std::vector<std::string>& list) { ListSpeechVoices(list); };
  menu->clear();
  QAction* convert = menu->addAction(QObject::tr("Convert Answers"));
  convert->setCheckable(true);
  QObject::connect(convert, &QAction::toggled, menu, [](bool on) { SettingsData.SpeechConvertAnswers = on; });
  // This separator marks where the rebuilt part begins; it and everything before it survive each
  // rebuild.
  QAction* first = menu->addSeparator();
  QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, convert, first, list_voices] {
    // The tick is synced from the settings on every opening, so a change made elsewhere shows up.
    convert->setChecked(SettingsData.SpeechConvertAnswers);
    // Everything after "Convert Answers" and its separator is built anew.
    const QList<QAction*> all = menu->actions();
    for (qsizetype i = all.indexOf(first) + 1; i < all.size(); ++i) {
      menu->removeAction(all[i]);
      // Deletion is deferred to the event loop rather than done at once while the menu is being
      // prepared.
      all[i]->deleteLater();
    }
    // The previous opening's group is removed so that exactly one group exists per opening.
    for (QActionGroup* old : menu->findChildren<QActionGroup*>()) old->deleteLater();
    // A new QActionGroup is exclusive by default, so ticking one voice unticks the others.
    auto* group = new QActionGroup(menu);
    std::vector<std::string> voices;
    list_voices(voices);
    for (const std::string& v : voices) {
      // Blank voice names get no entry.
      if (QString::fromStdString(v).trimmed().isEmpty()) continue;
      QAction* a = menu->addAction(QString::fromStdString(v));
      a->setCheckable(true);
      a->setChecked(v == SettingsData.SpeechVoice);
      group->addAction(a);
      QObject::connect(a, &QAction::triggered, menu, [a] {
        // An empty name after stripping keeps the current voice, as VoiceFromCaption's rule says.
        if (std::string name = VoiceFromCaption(a->text()); !name.empty()) SettingsData.SpeechVoice = name;
      });
    }
    menu->addSeparator();
    QAction* more = menu->addAction(QString::fromUtf8(Text(Msg::SndMoreVoices)));
    QObject::connect(more, &QAction::triggered, menu, [] { OpenWithShell(kMoreVoicesAddress); });
  });
}

}  // namespace zv
