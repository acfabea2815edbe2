/*
 * Builds the Help menu's actions and wires each one to a handler: topics go through ShowHelpTopic,
 * web pages through OpenWithShell, and About through the given callback. A failure to open a topic
 * or page is reported in an error box that shows the topic or address.
 */
#include "workspace/help_menu.h"

#include <QAction>
#include <QMenu>

#include "document/environment/help_topic.h"
#include "platform/shell_open.h"
#include "widgets/msg_form.h"

namespace zv {

namespace {

void OpenWebPage(const char* address) {
  if (!OpenWithShell(address)) {
    TMsgForm::ShowMsg(TMsgForm::kError, QObject::tr("Cannot open the web page."), QString::fromUtf8(address));
  }
}

}  // namespace

void OpenHelpTopic(const char* topic) {
  if (!ShowHelpTopic(topic)) {
    TMsgForm::ShowMsg(TMsgForm::kError, QObject::tr("Cannot open the help page."), QString::fromUtf8(topic));
  }
}

THelpMenu BuildHelpMenu(QMenu* menu, std::function<void()> about) {
  THelpMenu m;
  // The lambda captures only the address pointer; each address passed in is a constant string with
  // static storage, so it stays valid.
  auto web = [menu](const QString& caption, const char* address) {
    QAction* a = menu->addAction(caption);
    // The menu is the connection's context, so the handler goes away with the menu.
    QObject::connect(a, &QAction::triggered, menu, [address] { OpenWebPage(address); });
    return a;
  };
  m.itIndex = menu->addAction(QObject::tr("Index"));
  m.itIndex->setShortcut(QKeySequence(Qt::Key_F1));
  QObject::connect(m.itIndex, &QAction::triggered, menu, [] { OpenHelpTopic(kHelpIndexTopic); });
  m.itSamples = web(QObject::tr("Samples"), kSamplesPage);
  m.itTutorials = web(QObject::tr("Tutorials"), kTutorialsPage);
  m.itHotkeys = menu->addAction(QObject::tr("Hotkey list"));
  QObject::connect(m.itHotkeys, &QAction::triggered, menu, [] { OpenHelpTopic(kHelpHotkeysTopic); });
  menu->addSeparator();
  m.itCustomerArea = web(QObject::tr("Customer Area"), kCustomerAreaPage);
  // Created like the other web items but kept hidden, so it holds its place in the order without
  // showing.
  m.itCustomerArea->setVisible(false);
  m.itSupport = web(QObject::tr("Korvane Support Desk"), kSupportPage);
  m.itForums = web(QObject::tr("Korvane Online Forums"), kForumsPage);
  m.itCheckVersion = web(QObject::tr("Check for new version"), kVersionCheckPage);
  menu->addSeparator();
  m.itAbout = menu->addAction(QObject::tr("About"));
  QObject::connect(m.itAbout, &QAction::triggered, menu, [about] {
    // An empty callback makes About do nothing.
    if (about) about();
  });
  return m;
}

}  // namespace zv
