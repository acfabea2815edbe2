/*
 * The application object's notify wraps each event delivery in a try block, catches zv::Error and
 * passes its text to ShowError.
 */
#include "workspace/guarded_application.h"

#include "platform/error.h"
#include "widgets/msg_form.h"

namespace zv {

TGuardedApplication::TGuardedApplication(int& argc, char** argv)
    : QApplication(argc, argv),
      ShowError([](const QString& text) { TMsgForm::ShowMsg(TMsgForm::kError, text, QString()); }) {
}

bool TGuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const Error& e) {
    if (ShowError) ShowError(QString::fromStdString(e.what()));
    // The event counts as handled, so it is not delivered any further.
    return true;
  }
}

}  // namespace zv
