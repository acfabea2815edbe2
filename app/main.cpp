// Start-up and shut-down of the program.

#include <QApplication>

#include "document/folders.h"
#include "document/text_helpers.h"
#include "platform/registry.h"
#include "widgets/flash/flash_runtime.h"
#include "workspace/guarded_application.h"
#include "workspace/main_form.h"
#include "workspace/qt_platform_bridge.h"

int main(int argc, char* argv[]) {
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
