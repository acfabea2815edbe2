#pragma once
// "Export Options": the format of the export (Flash, standalone player, document) with its
// options, and the output (a folder or an FTP server). FTP servers can be kept as named profiles
// for the user. The settings belong to the quiz; nothing changes unless OK or Export is pressed.

#include <QDialog>
#include <string>

#include "publish/ftp_profile.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace zv {

class Registry;
class TQuiz;

class TExportOptionsForm : public QDialog {
  Q_OBJECT

 public:
  TExportOptionsForm(TQuiz& quiz, Registry& registry, QWidget* parent = nullptr);

  // Shows the dialog for the quiz; with OK (1) or Export (2) the settings are saved into it (and
  // the quiz marked modified when they changed). 0 when cancelled; with 2 the caller exports.
  static int ShowOptions(TQuiz& quiz, Registry& registry, QWidget* parent = nullptr);

  // Quiz to controls, and controls to quiz (after saving the FTP profile).
  void LoadSettings();
  void SaveSettings();
  void LoadProfileNames();
  void SaveProfile();
  void LoadProfile(const QString& name);
  void DeleteProfile();

  QComboBox* cbFormat = nullptr;
  QStackedWidget* pgFormat = nullptr;
  QCheckBox* ckFlashZip = nullptr;
  QComboBox* cbProjPlatform = nullptr;
  QLineEdit* edProjTitle = nullptr;
  QCheckBox* ckFullScreen = nullptr;
  QCheckBox* ckAutorun = nullptr;
  QRadioButton* rbDOCTeacher = nullptr;
  QRadioButton* rbDOCStudent = nullptr;
  QCheckBox* ckHelpColumn = nullptr;
  QComboBox* cbOutput = nullptr;
  QStackedWidget* pgOutput = nullptr;
  QLineEdit* edLocation = nullptr;
  QPushButton* btChooseLocation = nullptr;
  QPushButton* btFindTarget = nullptr;
  QCheckBox* ckOpenFolder = nullptr;
  QCheckBox* ckViewOutput = nullptr;
  QComboBox* cbFTPServer = nullptr;
  QPushButton* btFTPErase = nullptr;
  QLineEdit* edFTPPort = nullptr;
  QLineEdit* edFTPPath = nullptr;
  QCheckBox* ckFTPPassive = nullptr;
  QComboBox* cbFTPTls = nullptr;
  QLineEdit* edFTPUser = nullptr;
  QLineEdit* edFTPPassword = nullptr;
  QLineEdit* edFTPProxy = nullptr;
  QLineEdit* edFTPProxyPort = nullptr;
  QPushButton* btExport = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;
  QPushButton* btHelp = nullptr;

 private:
  void UpdateFormatControls();
  void ChooseLocation();
  void FindTarget();
  FtpRecord RecordFromControls(std::int32_t bad_port) const;
  void ShowRecord(const FtpRecord& record);

  TQuiz& quiz_;
  FtpProfiles profiles_;
  QWidget* pgHelpColumn_ = nullptr;
  // "View output" as the author left it while the box is unavailable.
  bool view_output_choice_ = false;
};

// Shows a file or folder selected in the desktop's file manager; when no file manager answers,
// opens the folder that holds it.
void RevealInFileManager(const std::string& path);
// The file manager part alone: true when a file manager took the request to show `path` selected.
bool ShowSelectedInFileManager(const std::string& path);

}  // namespace zv
