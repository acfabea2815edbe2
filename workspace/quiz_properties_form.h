#pragma once
// TPropertiesForm: the quiz-wide settings of the open quiz on five pages (General, Security,
// Introduction, Results, Reporting). The settings reach the quiz only on OK. What manages files of
// the working folder or whole lists acts at once and stays after Cancel: the grades, the
// introduction picture, the sound clips, the user accounts, the certificate and the manifest; each
// of those marks the quiz modified so that the next save carries it.

#include <QDialog>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QStackedWidget;
class QTreeWidget;
class QToolButton;

namespace zv {

class TMngAudioFrame;
class TNewNotebook;
class TNewTabSet;
class TQuiz;
struct TQuizSetting;
struct TQuizSettings;

// A control that shows one quiz setting as it stands: a check box a flag, a line or text edit a text
// (wide or 8-bit as the settings table spells it), a combo box's index or the checked one of a row of
// radio buttons a code. Loading the dialog and storing it on OK both walk the list of them.
struct TSettingBinding {
  enum class TKind : std::uint8_t { Check, Edit, Memo, Combo, Radios };
  TKind Kind;
  const TQuizSetting* Setting;
  // The check box, line edit, plain text edit or combo box; for Radios the button of each value, 0 first.
  QWidget* Control = nullptr;
  std::vector<QRadioButton*> Radios;

  void Load(const TQuizSettings& settings) const;
  void Store(TQuizSettings& settings) const;
};

// The certificate designer and the manifest dialog, which the program provides once they exist;
// while a hook is empty its button is hidden.
struct PropertiesServices {
  // True when they changed something.
  std::function<bool(TQuiz& quiz, QWidget* parent)> editCertificate;
  std::function<bool(TQuiz& quiz, QWidget* parent)> editManifest;
  // "Learn more ..." about the results service.
  std::string scorevaultInfoUrl = "https://www.korvane.com/scorevault/";
};

class TPropertiesForm : public QDialog {
  Q_OBJECT

 public:
  TPropertiesForm(TQuiz& quiz, QWidget* parent = nullptr);
  ~TPropertiesForm() override;

  static PropertiesServices& Services();
  // The tab shown when the dialog last closed; the next opening starts there.
  static int RememberedTab;

  // Opens the dialog on the quiz; on OK the settings are written back and the quiz marked modified.
  static void Execute(TQuiz& quiz, QWidget* parent = nullptr);

  void LoadFromQuiz();
  void SaveToQuiz();
  // Marks the quiz modified when a sound clip of the quiz folder changed while the dialog was open.
  void NoteSoundChanges();
  void SelectTab(int index);

  // Texts the sound panels speak (8-bit).
  std::string GetIntroSpeechText() const;
  std::string GetInfoSpeechText() const;
  std::string GetPassSpeechText() const;
  std::string GetFailSpeechText() const;
  std::string GetGradeSpeechText() const;

  // The grades page.
  void SelectGrade(int index);
  void AddGradeClick();
  void EditGradeClick();
  void RemoveGradeClick();
  void StoreSelectedGrade();
  // Replaceable for tests: the grade editor (true on OK).
  std::function<bool(QString& status, int& from, int& to)> EditGrade;

  // The introduction picture.
  void LoadIntroPicture(const QString& file);
  void IntroPictureOpenClick();
  void IntroPictureShotClick();
  void IntroPictureRemoveClick();
  void UpdateIntroPicture();
  // Replaceable for tests: file choosers and the yes/no question.
  std::function<QString(const QString& filter)> ChooseFile;
  std::function<bool(const QString& text)> Ask;

  void UserAccountsClick();

  // The controls that show a setting as it stands; what converts or ties several settings together is
  // loaded and stored by hand.
  std::vector<TSettingBinding> Bindings;

  TNewTabSet* TabSet = nullptr;
  TNewNotebook* Notebook = nullptr;
  QToolButton* btHelp = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

  // General.
  QLineEdit* edTitle = nullptr;
  QLineEdit* edID = nullptr;
  QRadioButton* rbPassingScore = nullptr;
  QRadioButton* rbGradeLevel = nullptr;
  QLineEdit* edPassingScore = nullptr;
  QSlider* tkPassingScore = nullptr;
  QToolButton* btGradeLevel = nullptr;
  QRadioButton* rbSubmitOneQuestion = nullptr;
  QRadioButton* rbSubmitAllQuestions = nullptr;
  QCheckBox* ckTakePause = nullptr;
  QCheckBox* ckFinishWhAnswer = nullptr;
  QCheckBox* ckTimeLimited = nullptr;
  QLineEdit* edTimeLimited = nullptr;

  // Security.
  QCheckBox* ckDomainLock = nullptr;
  QLineEdit* edDomain = nullptr;
  QComboBox* cbDomainAction = nullptr;
  QLineEdit* edDomainDisplayText = nullptr;
  QLineEdit* edDomainRedirect = nullptr;
  QCheckBox* ckExpiration = nullptr;
  QDateEdit* edExpirationDate = nullptr;
  QComboBox* cbExpirationAction = nullptr;
  QLineEdit* edExpirationDisplayText = nullptr;
  QLineEdit* edExpirationRedirect = nullptr;
  QCheckBox* ckAskUserID = nullptr;
  QLineEdit* edUserIDCaption = nullptr;
  QCheckBox* ckAskPassword = nullptr;
  QComboBox* cbPassword = nullptr;
  QStackedWidget* pgcPassword = nullptr;
  QLineEdit* edPasswordValue = nullptr;
  QPushButton* btUserAccounts = nullptr;
  QLineEdit* edPasswordURL = nullptr;
  QToolButton* btPasswordCode = nullptr;
  QRadioButton* rbPasswordGet = nullptr;
  QRadioButton* rbPasswordPost = nullptr;
  QCheckBox* ckAskCustomField = nullptr;
  QLineEdit* edCustomFieldCaption = nullptr;
  QCheckBox* ckAskCustomFieldRequired = nullptr;
  QLabel* lbPasswordNotice = nullptr;

  // Introduction.
  QCheckBox* ckIntroduction = nullptr;
  QPlainTextEdit* rchIntroduction = nullptr;
  QWidget* pIntroductionSound = nullptr;
  QLabel* pIntroductionThumb = nullptr;
  QToolButton* btIntroductionLoad = nullptr;
  QToolButton* btIntroductionTakeShot = nullptr;
  QToolButton* btIntroductionRemove = nullptr;
  QWidget* pIntroductionMedia = nullptr;

  // Results.
  QCheckBox* ckShowResults = nullptr;
  QStackedWidget* pgcResults = nullptr;
  QPlainTextEdit* rchResultsInfo = nullptr;
  QWidget* pResultsInfoSound = nullptr;
  QComboBox* cbActionOnInfo = nullptr;
  QLineEdit* edActionOnInfo = nullptr;
  QPlainTextEdit* rchOnPassFeedback = nullptr;
  QWidget* pResultsOnPassSound = nullptr;
  QComboBox* cbActionOnPass = nullptr;
  QLineEdit* edActionOnPass = nullptr;
  QCheckBox* ckCertificate = nullptr;
  QPushButton* btCertificate = nullptr;
  QPlainTextEdit* rchOnFailureFeedback = nullptr;
  QWidget* pResultsOnFailSound = nullptr;
  QComboBox* cbActionOnFail = nullptr;
  QLineEdit* edActionOnFail = nullptr;
  QTreeWidget* ListView = nullptr;
  QToolButton* btGradeAdd = nullptr;
  QToolButton* btGradeRemove = nullptr;
  QPlainTextEdit* rchGradeFeedback = nullptr;
  QWidget* pGradeSound = nullptr;
  QComboBox* cbActionGrade = nullptr;
  QLineEdit* edActionGrade = nullptr;

  // Reporting.
  QRadioButton* rbNoReporting = nullptr;
  QRadioButton* rbScorevault = nullptr;
  QRadioButton* rbSendEmail = nullptr;
  QRadioButton* rbServerScript = nullptr;
  QRadioButton* rbLMS = nullptr;
  QStackedWidget* pgcReporting = nullptr;
  QRadioButton* rbScorevaultKorvane = nullptr;
  QRadioButton* rbScorevaultCustom = nullptr;
  QLineEdit* edScorevaultURL = nullptr;
  QLabel* lbScorevaultInfo = nullptr;
  QLineEdit* edEmails = nullptr;
  QRadioButton* rbSendEmailPreset = nullptr;
  QRadioButton* rbSendEmailCustom = nullptr;
  QLineEdit* edSendEmailURL = nullptr;
  QToolButton* btSendEmail = nullptr;
  QLineEdit* edServerScriptURL = nullptr;
  QToolButton* btServerScript = nullptr;
  QComboBox* cbLMSLevel = nullptr;
  QRadioButton* rbAICC = nullptr;
  QRadioButton* rbSCORM = nullptr;
  QPushButton* btManifest = nullptr;
  QWidget* pAllowContinue = nullptr;
  QCheckBox* ckAllowContinue = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* BuildGeneralPage();
  QWidget* BuildSecurityPage();
  QWidget* BuildIntroductionPage();
  QWidget* BuildResultsPage();
  QWidget* BuildReportingPage();
  void ConnectRules();
  void BindSettings();
  // The kind and parameter controls of the info (0), pass (1) and fail (2) action.
  std::pair<QComboBox*, QLineEdit*> FinishControls(int which) const;

  // Rules between the controls.
  void ResultTypeChanged();
  void SelectResultsPage();
  void NavigationChanged();
  void TimeLimitChanged();
  void DomainChanged();
  void ExpirationChanged();
  void PasswordChanged();
  void UserIdChanged();
  void CustomFieldChanged();
  void IntroductionChanged();
  void FinishActionChanged(QComboBox* combo, QLineEdit* edit, int which);
  void GradeActionChanged();
  void ReportingChanged();
  void PresetChanged();
  void FillGradeList();
  void ShowSelectedGrade();
  TMngAudioFrame* SoundPanel(QWidget* holder, const QString& caption, std::function<std::string()> text);
  void Touched();

  TQuiz& quiz_;
  bool loading_ = false;
  bool filling_grade_ = false;
  // "Ask User ID" as the author left it before user accounts ticked and greyed it, put back when they go.
  std::optional<bool> user_id_before_accounts_;
  TMngAudioFrame* intro_sound_ = nullptr;
  TMngAudioFrame* info_sound_ = nullptr;
  TMngAudioFrame* pass_sound_ = nullptr;
  TMngAudioFrame* fail_sound_ = nullptr;
  TMngAudioFrame* grade_sound_ = nullptr;
  // Sound clips of the working folder as they were at opening: name -> size and change time.
  std::map<std::string, std::pair<std::uintmax_t, long long>> clips_at_open_;
};

}  // namespace zv
