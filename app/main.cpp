// Start-up and shut-down of the program.

#include <xcb/xcb.h>

#include <QApplication>
#include <QLoggingCategory>
#include <cstdio>
#include <cstring>
#include <string>

#include "document/environment/folders.h"
#include "document/text/text_helpers.h"
#include "platform/process_limits.h"
#include "platform/registry.h"
#include "platform/text_codec.h"
#include "widgets/flash/flash_runtime.h"
#include "workspace/guarded_application.h"
#include "workspace/main_form.h"
#include "workspace/qt_platform_bridge.h"

namespace {

// Qt's X11 platform aborts, with a core dump, when it cannot open the display. When that is the platform
// Qt will take (no other one asked for by QT_QPA_PLATFORM or -platform, no Wayland session), the display is
// tried here first the way Qt opens it, and a display that cannot be reached ends the program with a message
// that says what to do. False when the program cannot start.
bool DisplayReachable(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) return true;
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (!platform.isEmpty() && !platform.startsWith("xcb")) return true;
  if (platform.isEmpty() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) return true;
  const QByteArray display = qgetenv("DISPLAY");
  if (display.isEmpty()) {
    std::fputs(
        "zentrova: no display to open (DISPLAY is not set). Zentrova is a desktop program: start it from a "
        "desktop session, or over ssh with X forwarding (ssh -X).\n",
        stderr);
    return false;
  }
  xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
  const int error = xcb_connection_has_error(connection);
  xcb_disconnect(connection);
  if (error == 0) return true;
  std::fprintf(stderr,
               "zentrova: cannot open the display \"%s\" (DISPLAY): no X server answers there, or it refuses this "
               "user. Start Zentrova from a desktop session, or over ssh with X forwarding (ssh -X).\n",
               display.constData());
  return false;
}

// A normal start keeps the web engine's start-up report and the browser's own error lines (WebGL refused
// without graphics acceleration, and the like) out of the terminal. Whoever sets QT_LOGGING_RULES asks for
// messages: Qt's rules then decide alone, and the browser logs at its usual level.
void QuietWebEngineUnlessAsked() {
  if (qEnvironmentVariableIsSet("QT_LOGGING_RULES")) return;
  QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  if (!flags.contains("--log-level") && !flags.contains("--enable-logging")) {
    flags += flags.isEmpty() ? "--log-level=3" : " --log-level=3";  // fatal errors only
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
  }
}

QtMessageHandler qt_message_handler = nullptr;

// Drops two lines Qt prints at start that say nothing an author can act on: that the session names no runtime
// folder (Qt then makes a private one itself), and that the web engine runs without its sandbox (as it must for
// root). Everything else goes to Qt's handler.
void DropStartNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")) ||
      text == QLatin1String("Sandboxing disabled by user."))
    return;
  qt_message_handler(type, context, text);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (!qEnvironmentVariableIsSet("QT_LOGGING_RULES")) qt_message_handler = qInstallMessageHandler(DropStartNotes);
  if (!DisplayReachable(argc, argv)) return 1;
  QuietWebEngineUnlessAsked();
  zv::RaiseOpenFileLimit();
  // The code page of the 8-bit texts, from the locale or ZV_CODE_PAGE, fixed before any text is read.
  std::string refused;
  zv::SetSystemCodePage(zv::CodePageFromEnvironment(&refused));
  if (!refused.empty()) {
    std::fprintf(stderr, "ZV_CODE_PAGE=%s names no code page the program knows; using %s from the locale.\n",
                 refused.c_str(), zv::CodePageName(zv::SystemCodePage()).c_str());
  }
  zv::InitCommonFolders();

  // Only the first running instance clears what earlier runs left in the temporary base folder;
  // later instances wait for that clean-up and start all the same. The lock is released when the
  // program ends, also through an exception.
  bool first = false;
  const zv::NamedLock instance = zv::AcquireInstanceLock(first);

  int rc = 0;
  {
    // The movie player's URL scheme and web engine settings must exist before the application does.
    zv::PrepareFlashRuntime();
    zv::TGuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zentrova"));
    zv::InstallQtSystemColors();

    zv::Registry registry;
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();  // the program itself
    zv::TMainForm main_form(registry, arguments);
    main_form.show();
    rc = QApplication::exec();
  }
  zv::SetSystemColorResolver(nullptr);
  zv::FinalizeCommonFolders();
  return rc;
}
