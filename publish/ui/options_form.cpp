/*
 * Builds and runs the Export Options dialog, where two combo boxes each switch a stacked page of
 * controls. LoadSettings copies the quiz's settings and its FTP record into the controls.
 * SaveSettings first stores the FTP profile, then writes the controls back into the quiz, marking
 * it modified only when the SettingsOf string differs from before. UpdateFormatControls keeps the
 * dependent boxes in step with the format choices. The Location row picks a folder or reveals it,
 * asking the desktop's file manager over D-Bus first and otherwise opening the folder through the
 * shell.
 */
#include "publish/ui/options_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

#include "document/environment/help_topic.h"
#include "document/model/quiz.h"
#include "platform/registry.h"
#include "platform/shell_open.h"
#include "platform/strings.h"
#include "widgets/dialog_parts.h"
#include "widgets/msg_form.h"
#include "widgets/qt_text.h"
#include "widgets/select_directory.h"

namespace zv {

namespace fs = std::filesystem;

namespace {

// Everything the dialog edits, to tell whether OK changed the quiz.
std::string SettingsOf(const TQuiz& q) {
  // Enum fields are compared as their integer codes, and the fields SaveSettings writes are joined
  // with '|', so a change in any one of them changes the string.
  auto code = [](auto value) { return std::to_string(static_cast<int>(value)); };
  return code(q.Settings.ExportFormat) + '|' + std::to_string(q.Settings.ZipFlash) + '|' +
         code(q.Settings.StandalonePlatform) + '|' + q.Settings.StandaloneTitle + '|' +
         std::to_string(q.Settings.FullScreen) + '|' + std::to_string(q.Settings.AutorunCd) + '|' +
         code(q.Settings.DocAudience) + '|' + std::to_string(q.Settings.DocHelpColumn) + '|' +
         code(q.Settings.ExportOutput) + '|' + q.Settings.OutputFolder + '|' + std::to_string(q.Settings.OpenFolder) +
         '|' + std::to_string(q.Settings.ViewOutput) + '|' + EncodeFtpRecord(QuizFtpRecord(q)) + '|' +
         code(q.Settings.FtpTls);
}

QLineEdit* PortEdit(QWidget* parent) { return DigitsEdit(parent, 5, 80); }

QLineEdit* TextEdit(QWidget* parent, int max) {
  auto* e = new QLineEdit(parent);
  e->setMaxLength(max);
  return e;
}

}  // namespace

// Each QStackedWidget gets its pages in the same order as its combo box's items, because the combo
// index is used as the page index and, in SaveSettings, as the stored enum value.
TExportOptionsForm::TExportOptionsForm(TQuiz& quiz, Registry& registry, QWidget* parent)
    : QDialog(parent), quiz_(quiz), profiles_(registry) {
  setWindowTitle(tr("Export Options"));
  auto* root = new QVBoxLayout(this);

  // Format.
  auto* format = new QGroupBox(tr("Format"), this);
  auto* fl = new QVBoxLayout(format);
  cbFormat = new QComboBox(format);
  // The item order is the ExportFormat order: LoadSettings clamps the stored value to 2, and
  // SaveSettings casts the index back.
  cbFormat->addItems({tr("Flash (SWF)"), tr("Standalone(EXE)"), tr("Word Document (DOC)")});
  fl->addWidget(cbFormat);
  pgFormat = new QStackedWidget(format);
  auto* flash = new QWidget(pgFormat);
  auto* flashl = new QVBoxLayout(flash);
  ckFlashZip = new QCheckBox(tr("Zip files"), flash);
  flashl->addWidget(ckFlashZip);
  flashl->addStretch();
  auto* standalone = new QWidget(pgFormat);
  auto* sl = new QFormLayout(standalone);
  // Index 0 is the Windows entry, the only one for which UpdateFormatControls enables the autorun
  // box; LoadSettings may append a third item.
  cbProjPlatform = new QComboBox(standalone);
  // The Macintosh package is not offered.
  cbProjPlatform->addItems({tr("Windows (.exe)"), tr("Linux")});
  sl->addRow(tr("Platform"), cbProjPlatform);
  edProjTitle = TextEdit(standalone, 25);
  sl->addRow(tr("Title"), edProjTitle);
  ckFullScreen = new QCheckBox(tr("Full Screen"), standalone);
  sl->addRow(ckFullScreen);
  ckAutorun = new QCheckBox(tr("Create autorun for CD"), standalone);
  sl->addRow(ckAutorun);
  auto* word = new QWidget(pgFormat);
  auto* wl = new QVBoxLayout(word);
  auto* audience = new QHBoxLayout;
  rbDOCTeacher = new QRadioButton(tr("Teacher"), word);
  rbDOCStudent = new QRadioButton(tr("Student"), word);
  audience->addWidget(rbDOCTeacher);
  audience->addWidget(rbDOCStudent);
  audience->addStretch();
  wl->addLayout(audience);
  ckHelpColumn = new QCheckBox(tr("Include Question Help column"), word);
  wl->addWidget(ckHelpColumn);
  wl->addStretch();
  // These are added in cbFormat's item order, so index 0 shows the Flash page, 1 the standalone
  // page and 2 the document page.
  pgFormat->addWidget(flash);
  pgFormat->addWidget(standalone);
  pgFormat->addWidget(word);
  fl->addWidget(pgFormat);
  root->addWidget(format);

  // Output.
  auto* output = new QGroupBox(tr("Action"), this);
  auto* ol = new QVBoxLayout(output);
  cbOutput = new QComboBox(output);
  // The item order is the ExportOutput order; LoadSettings clamps the stored value to 1.
  cbOutput->addItems({tr("Save To Disk"), tr("Upload to FTP Server")});
  ol->addWidget(cbOutput);
  pgOutput = new QStackedWidget(output);
  auto* disk = new QWidget(pgOutput);
  auto* dl = new QVBoxLayout(disk);
  auto* location = new QHBoxLayout;
  location->addWidget(new QLabel(tr("Location"), disk));
  edLocation = new QLineEdit(disk);
  location->addWidget(edLocation, 1);
  btChooseLocation = new QPushButton(tr("..."), disk);
  btChooseLocation->setToolTip(tr("Choose location"));
  btChooseLocation->setMaximumWidth(40);
  location->addWidget(btChooseLocation);
  btFindTarget = new QPushButton(tr("Show"), disk);
  btFindTarget->setToolTip(tr("Show the location in the file manager"));
  location->addWidget(btFindTarget);
  dl->addLayout(location);
  ckOpenFolder = new QCheckBox(tr("Open folder"), disk);
  ckViewOutput = new QCheckBox(tr("View output"), disk);
  dl->addWidget(ckOpenFolder);
  dl->addWidget(ckViewOutput);
  dl->addStretch();
  auto* ftp = new QWidget(pgOutput);
  auto* ftpl = new QFormLayout(ftp);
  auto* server = new QHBoxLayout;
  cbFTPServer = new QComboBox(ftp);
  // The box is editable so a new server can be typed. NoInsert keeps typed names out of the list,
  // which LoadProfileNames fills from the stored profiles.
  cbFTPServer->setEditable(true);
  cbFTPServer->lineEdit()->setMaxLength(255);
  cbFTPServer->setInsertPolicy(QComboBox::NoInsert);
  server->addWidget(cbFTPServer, 1);
  btFTPErase = new QPushButton(tr("Erase"), ftp);
  btFTPErase->setToolTip(tr("Delete this server's profile"));
  server->addWidget(btFTPErase);
  ftpl->addRow(tr("FTP Server"), server);
  edFTPPort = PortEdit(ftp);
  ftpl->addRow(tr("Port"), edFTPPort);
  edFTPPath = TextEdit(ftp, 255);
  ftpl->addRow(tr("Path"), edFTPPath);
  ckFTPPassive = new QCheckBox(tr("Passive mode ( for firewalls )"), ftp);
  ftpl->addRow(ckFTPPassive);
  cbFTPTls = new QComboBox(ftp);
  // In the order of the stored values.
  cbFTPTls->addItems({tr("When offered"), tr("Required"), tr("Never")});
  cbFTPTls->setToolTip(
      tr("Encrypt the connection with TLS: when the server offers it, always (the upload fails "
         "rather than send in clear), or never"));
  ftpl->addRow(tr("TLS"), cbFTPTls);
  edFTPUser = TextEdit(ftp, 50);
  ftpl->addRow(tr("Username"), edFTPUser);
  edFTPPassword = TextEdit(ftp, 50);
  edFTPPassword->setEchoMode(QLineEdit::Password);
  ftpl->addRow(tr("Password"), edFTPPassword);
  auto* proxy = new QHBoxLayout;
  edFTPProxy = TextEdit(ftp, 50);
  proxy->addWidget(edFTPProxy, 1);
  proxy->addWidget(new QLabel(tr("Port"), ftp));
  edFTPProxyPort = PortEdit(ftp);
  proxy->addWidget(edFTPProxyPort);
  ftpl->addRow(tr("Proxy"), proxy);
  pgOutput->addWidget(disk);
  pgOutput->addWidget(ftp);
  ol->addWidget(pgOutput);
  root->addWidget(output, 1);

  auto* buttons = new QDialogButtonBox(this);
  btExport = buttons->addButton(tr("Export"), QDialogButtonBox::AcceptRole);
  btOK = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
  btCancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
  btHelp = buttons->addButton(tr("Help"), QDialogButtonBox::HelpRole);
  btOK->setDefault(true);
  root->addWidget(buttons);

  // A change to any control that UpdateFormatControls reads refreshes the form. The teacher
  // button's toggled signal also covers the student button, since the two share a parent and are
  // auto-exclusive.
  connect(cbFormat, &QComboBox::currentIndexChanged, this, [this] { UpdateFormatControls(); });
  connect(ckFlashZip, &QCheckBox::toggled, this, [this] { UpdateFormatControls(); });
  connect(cbProjPlatform, &QComboBox::currentIndexChanged, this, [this] { UpdateFormatControls(); });
  connect(rbDOCTeacher, &QRadioButton::toggled, this, [this] { UpdateFormatControls(); });
  connect(cbOutput, &QComboBox::currentIndexChanged, pgOutput, &QStackedWidget::setCurrentIndex);
  connect(btChooseLocation, &QPushButton::clicked, this, [this] { ChooseLocation(); });
  connect(btFindTarget, &QPushButton::clicked, this, [this] { FindTarget(); });
  // Choosing a server name loads its whole stored record into the FTP controls; a name with no
  // stored profile leaves the controls as they are.
  connect(cbFTPServer, &QComboBox::textActivated, this, [this](const QString& name) { LoadProfile(name); });
  connect(btFTPErase, &QPushButton::clicked, this, [this] { DeleteProfile(); });
  // The code passed to done() is what exec, and so ShowOptions, returns: 1 for OK, 2 for Export, 0
  // for Cancel.
  connect(btOK, &QPushButton::clicked, this, [this] { done(1); });
  connect(btExport, &QPushButton::clicked, this, [this] { done(2); });
  connect(btCancel, &QPushButton::clicked, this, [this] { done(0); });
  connect(btHelp, &QPushButton::clicked, this, [] { ShowHelpTopic("publish.html"); });
  resize(460, 520);
}

// The controls are loaded from the quiz before exec. Only a result above 0 saves, so closing the
// window any other way returns 0 and leaves the quiz unchanged.
int TExportOptionsForm::ShowOptions(TQuiz& quiz, Registry& registry, QWidget* parent) {
  TExportOptionsForm form(quiz, registry, parent);
  form.LoadSettings();
  const int tag = form.exec();
  if (tag > 0) form.SaveSettings();
  return tag;
}

void TExportOptionsForm::UpdateFormatControls() {
  const int format = cbFormat->currentIndex();
  // currentIndex is -1 when nothing is selected; max keeps the page index valid.
  pgFormat->setCurrentIndex(std::max(format, 0));
  // A zip is not opened after the export: the box shows that it is off, and the author's own choice
  // comes back when the zip is turned off again.
  const bool view = !(format == 0 && ckFlashZip->isChecked());
  // This acts only when availability changes, so repeated calls don't overwrite the remembered
  // choice. For example, with Flash and Zip on, view is false: a box that was enabled and checked
  // stores true, then shows unchecked and disabled. Turning Zip off makes view true again, and the
  // box comes back checked.
  if (view != ckViewOutput->isEnabled()) {
    if (!view) view_output_choice_ = ckViewOutput->isChecked();
    ckViewOutput->setChecked(view && view_output_choice_);
    ckViewOutput->setEnabled(view);
  }
  // Autorun applies only to platform index 0.
  ckAutorun->setEnabled(cbProjPlatform->currentIndex() == 0);
  // The help-column box is shown only for the Student audience.
  ckHelpColumn->setVisible(rbDOCStudent->isChecked());
}

void TExportOptionsForm::LoadSettings() {
  const TQuiz& q = quiz_;
  // An out-of-range stored value shows as the last item. For example, a stored 5 selects the
  // document format, and OK would then save 2.
  cbFormat->setCurrentIndex(std::min(static_cast<int>(q.Settings.ExportFormat), 2));
  ckFlashZip->setChecked(q.Settings.ZipFlash);
  // Macintosh is not offered for new settings, but a quiz that chose it keeps it: the list shows it,
  // and OK stores it back unchanged.
  if (q.Settings.StandalonePlatform == TStandalonePlatform::Macintosh && cbProjPlatform->count() == 2) {
    // The count check keeps a second LoadSettings call from adding the item twice.
    cbProjPlatform->addItem(tr("Macintosh (.hqx)"));
  }
  // The value is clamped to the last listed item, so without the added item a stored Macintosh
  // value falls back to the last remaining entry.
  cbProjPlatform->setCurrentIndex(
      std::min(static_cast<int>(q.Settings.StandalonePlatform), cbProjPlatform->count() - 1));
  edProjTitle->setText(QtFromUtf8(q.Settings.StandaloneTitle));
  ckFullScreen->setChecked(q.Settings.FullScreen);
  ckAutorun->setChecked(q.Settings.AutorunCd);
  (q.Settings.DocAudience == TDocAudience::Teacher ? rbDOCTeacher : rbDOCStudent)->setChecked(true);
  ckHelpColumn->setChecked(q.Settings.DocHelpColumn);
  cbOutput->setCurrentIndex(std::min(static_cast<int>(q.Settings.ExportOutput), 1));
  pgOutput->setCurrentIndex(cbOutput->currentIndex());
  edLocation->setText(QtFromUtf8(q.Settings.OutputFolder));
  ckOpenFolder->setChecked(q.Settings.OpenFolder);
  // The box is enabled first so that UpdateFormatControls, run at the end, sees a change when Zip
  // makes it unavailable, and stores the loaded ViewOutput in view_output_choice_.
  ckViewOutput->setEnabled(true);
  ckViewOutput->setChecked(q.Settings.ViewOutput);
  // The list first: clearing an editable list also clears its text.
  LoadProfileNames();
  ShowRecord(QuizFtpRecord(q));
  // This runs last so the pages and dependent boxes match all loaded values; the signals above may
  // already have run it while only part of the values were set.
  UpdateFormatControls();
}

void TExportOptionsForm::SaveSettings() {
  // The profile is stored before the quiz is touched, built with bad_port 21, whereas the quiz's
  // copy below uses 0.
  SaveProfile();
  const std::string before = SettingsOf(quiz_);
  TQuiz& q = quiz_;
  q.Settings.ExportFormat = static_cast<TExportFormat>(std::max(cbFormat->currentIndex(), 0));
  q.Settings.ZipFlash = ckFlashZip->isChecked();
  // The index is stored as the value, so the list order must follow TStandalonePlatform.
  q.Settings.StandalonePlatform = static_cast<TStandalonePlatform>(std::max(cbProjPlatform->currentIndex(), 0));
  q.Settings.StandaloneTitle = Utf8FromQt(edProjTitle->text());
  q.Settings.FullScreen = ckFullScreen->isChecked();
  q.Settings.AutorunCd = ckAutorun->isChecked();
  q.Settings.DocAudience = rbDOCStudent->isChecked() ? TDocAudience::Student : TDocAudience::Teacher;
  q.Settings.DocHelpColumn = ckHelpColumn->isChecked();
  q.Settings.ExportOutput = static_cast<TExportOutput>(std::max(cbOutput->currentIndex(), 0));
  q.Settings.OutputFolder = NormalizeLocation(Utf8FromQt(edLocation->text()));
  q.Settings.OpenFolder = ckOpenFolder->isChecked();
  // While the box is disabled its shown unchecked state is not saved; the remembered choice is
  // saved instead.
  q.Settings.ViewOutput = ckViewOutput->isEnabled() ? ckViewOutput->isChecked() : view_output_choice_;
  SetQuizFtpRecord(q, RecordFromControls(0));
  // Only a real change marks the quiz modified, so OK with nothing edited leaves its modified flag
  // as it was.
  if (SettingsOf(q) != before) q.SetModified(true);
}

// bad_port applies to the server port only; the proxy port always gets 0.
FtpRecord TExportOptionsForm::RecordFromControls(std::int32_t bad_port) const {
  FtpRecord r;
  r.Server = Utf8FromQt(cbFTPServer->currentText());
  r.Port = ParsePort(Utf8FromQt(edFTPPort->text()), bad_port);
  r.Path = Utf8FromQt(edFTPPath->text());
  r.Passive = ckFTPPassive->isChecked();
  r.Tls = FtpTlsFromInt(cbFTPTls->currentIndex());
  r.UserName = Utf8FromQt(edFTPUser->text());
  r.Password = Utf8FromQt(edFTPPassword->text());
  r.ProxyServer = Utf8FromQt(edFTPProxy->text());
  r.ProxyPort = ParsePort(Utf8FromQt(edFTPProxyPort->text()), 0);
  return r;
}

void TExportOptionsForm::ShowRecord(const FtpRecord& r) {
  cbFTPServer->setEditText(QtFromUtf8(r.Server));
  // A port of 0 or less is shown as an empty box.
  edFTPPort->setText(r.Port > 0 ? QString::number(r.Port) : QString());
  edFTPPath->setText(QtFromUtf8(r.Path));
  ckFTPPassive->setChecked(r.Passive);
  // The Tls value is used directly as the index, relying on the item order noted in the
  // constructor.
  cbFTPTls->setCurrentIndex(static_cast<int>(r.Tls));
  edFTPUser->setText(QtFromUtf8(r.UserName));
  edFTPPassword->setText(QtFromUtf8(r.Password));
  edFTPProxy->setText(QtFromUtf8(r.ProxyServer));
  edFTPProxyPort->setText(r.ProxyPort > 0 ? QString::number(r.ProxyPort) : QString());
}

void TExportOptionsForm::LoadProfileNames() {
  // The typed server name is kept and put back afterwards, because clear() also empties the edit
  // text.
  const QString text = cbFTPServer->currentText();
  cbFTPServer->clear();
  for (const auto& name : profiles_.Names()) cbFTPServer->addItem(QtFromUtf8(name));
  cbFTPServer->setEditText(text);
}

void TExportOptionsForm::SaveProfile() { profiles_.Save(RecordFromControls(21)); }

void TExportOptionsForm::LoadProfile(const QString& name) {
  if (auto r = profiles_.Load(Utf8FromQt(name))) ShowRecord(*r);
}

void TExportOptionsForm::DeleteProfile() {
  if (profiles_.Delete(Utf8FromQt(cbFTPServer->currentText()))) LoadProfileNames();
  // The controls are reset to a fixed blank record whether or not a profile by that name existed;
  // the list is reloaded only after an actual delete.
  ShowRecord({"", 21, "/", false, "", "", "", 0});
}

void TExportOptionsForm::ChooseLocation() {
  // Pending events are handled before the folder dialog blocks.
  QCoreApplication::processEvents();
  TSelectDirectory select;
  select.Title = tr("Choose location");
  select.NewDialogStyle = true;
  select.EditBox = true;
  select.Path = edLocation->text();
  if (!select.Execute()) return;
  QString folder = select.Path;
  // A cancelled dialog or an empty choice leaves the box unchanged.
  if (folder.isEmpty()) return;
  // A trailing slash is ensured, so /home/a/out becomes /home/a/out/.
  if (!folder.endsWith('/')) folder += '/';
  edLocation->setText(folder);
}

void TExportOptionsForm::FindTarget() {
  const std::string location = Utf8FromQt(edLocation->text().trimmed());
  std::error_code ec;
  // With the error_code overload, a missing or unreadable location gives false rather than an
  // exception.
  if (!location.empty() && fs::is_directory(location, ec)) {
    RevealInFileManager(location);
    return;
  }
  // The headline, then the location under it.
  const QString text = QtFromUtf8(TextF(Msg::LocationMissing, {location}));
  // With no '\r' in the text, cr is -1: left(-1) returns the whole text as the headline and the
  // details stay empty.
  const qsizetype cr = text.indexOf('\r');
  TMsgForm::ShowMsg(TMsgForm::kError, text.left(cr).trimmed(), cr < 0 ? QString() : text.mid(cr + 1));
}

bool ShowSelectedInFileManager(const std::string& path) {
  // This asks the freedesktop FileManager1 service on the session bus to show the item selected;
  // the second argument, the startup id, is left empty.
  QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                     "org.freedesktop.FileManager1", "ShowItems");
  call << QStringList{QUrl::fromLocalFile(QtFromUtf8(path)).toString()} << QString();
  // The call blocks for at most 3000 ms; an error reply or a timeout returns false.
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
  return reply.type() == QDBusMessage::ReplyMessage;
}

void RevealInFileManager(const std::string& path) {
  if (ShowSelectedInFileManager(path)) return;
  fs::path folder(path);
  std::error_code ec;
  // For a file, or a path that does not exist, the parent folder is opened instead.
  if (!fs::is_directory(folder, ec)) folder = folder.parent_path();
  OpenWithShell(folder.string());
}

}  // namespace zv
