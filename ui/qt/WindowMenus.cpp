/*
 * Fills the menu bar and routes each action to its handler through arrays indexed by command. The
 * constructor creates the actions once, while handlers are looked up only when an action fires, so
 * they can be set or replaced at any time afterwards. Clicks and shortcuts go through run, and
 * changes of a check go to the toggle handlers.
 */
#include "ui/qt/WindowMenus.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>

namespace tonvale {

namespace {

struct Entry {
  WindowMenus::Command command;
  const char* text;
  const char* name;  // the action's object name, for tests and tools
  QKeySequence keys;
  Qt::ShortcutContext context = Qt::WindowShortcut;
  bool checkable = false;
};

}  // namespace

WindowMenus::WindowMenus(QMainWindow& window) {
  using C = Command;
  // The slots copy the command because the Entry is a temporary, gone before any action fires.
  // They also hold this, and their connections end with the window, so this object must last as
  // long as the actions can fire.
  const auto add = [this, &window](QMenu* menu, const Entry& entry) {
    QAction* action = menu->addAction(QString::fromUtf8(entry.text));
    action->setObjectName(QString::fromLatin1(entry.name));
    action->setShortcut(entry.keys);
    action->setShortcutContext(entry.context);
    action->setCheckable(entry.checkable);
    QObject::connect(action, &QAction::triggered, &window,
                     [this, command = entry.command] { run(command); });
    // A click on a checkable action emits toggled and then triggered, so a command with handlers
    // in both arrays runs both.
    QObject::connect(action, &QAction::toggled, &window, [this, command = entry.command](bool on) {
      if (const auto& toggled = toggleHandlers_[index(command)]) toggled(on);
    });
    actions_[index(entry.command)] = action;
  };
  QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
  add(file, {C::renderToFile, "&Render to File\u2026", "renderToFileAction",
             QKeySequence(Qt::CTRL | Qt::Key_R)});
  file->addSeparator();
  add(file,
      {C::closeWindow, "&Close Window", "closeWindowAction", QKeySequence(Qt::CTRL | Qt::Key_W)});
  // Quitting is for the whole app, so it is heard in its dialogs too.
  add(file, {C::quit, "&Quit", "quitAction", QKeySequence(Qt::CTRL | Qt::Key_Q),
             Qt::ApplicationShortcut});
  QMenu* output = window.menuBar()->addMenu(QStringLiteral("&Output"));
  add(output, {C::chooseOutput, "&Choose Output\u2026", "chooseOutputAction",
               QKeySequence(Qt::CTRL | Qt::Key_O)});
  add(output,
      {C::fade, "&Fade on/off: 10 ms", "fadeAction", QKeySequence(), Qt::WindowShortcut, true});
  add(output, {C::stopAll, "&Stop All Signals", "stopAllAction", QKeySequence(Qt::Key_Escape)});
  add(output, {C::analysis, "Scope and S&pectrum", "scopeSpectrumAction",
               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A)});
  QMenu* help = window.menuBar()->addMenu(QStringLiteral("&Help"));
  add(help,
      {C::information, "&Information and Manual", "informationAction", QKeySequence(Qt::Key_F1)});
  help->addSeparator();
  add(help, {C::about, "&About Tonvale", "aboutAction", QKeySequence()});
}

// The blocker silences the action until the function returns, so an update from the app cannot
// come back as if the user had toggled it.
void WindowMenus::setChecked(Command command, bool on) {
  QAction* checked = action(command);
  const QSignalBlocker quiet(checked);
  checked->setChecked(on);
}

// Calling an empty std::function would throw, hence the test.
void WindowMenus::run(Command command) const {
  if (const std::function<void()>& handler = handlers_[index(command)]) handler();
}

}  // namespace tonvale
