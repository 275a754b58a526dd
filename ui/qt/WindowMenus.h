#pragma once

#include <QObject>
#include <array>
#include <functional>
#include <utility>

class QAction;
class QMainWindow;

namespace tonvale {

// The window's menu bar: File, Output and Help, each command with its key.
// What a command does is its handler's; a command without one does nothing.
// main thread
class WindowMenus {
 public:
  enum class Command {
    renderToFile,  // File: Render to File..., Ctrl+R
    closeWindow,   // File: Close Window, Ctrl+W
    quit,          // File: Quit, Ctrl+Q (from the dialogs too)
    chooseOutput,  // Output: Choose Output..., Ctrl+O
    fade,          // Output: Fade on/off: 10 ms, checkable
    stopAll,       // Output: Stop All Signals, Esc
    analysis,      // Output: Scope and Spectrum, Ctrl+Shift+A
    information,   // Help: Information and Manual, F1
    about,         // Help: About Tonvale
  };
  static constexpr int kCommandCount = 9;

  // Fills the window's menu bar.
  explicit WindowMenus(QMainWindow& window);

  QAction* action(Command command) const { return actions_[index(command)]; }
  void setHandler(Command command, std::function<void()> handler) {
    handlers_[index(command)] = std::move(handler);
  }
  void run(Command command) const;
  // A checkable command: what the user's toggle does, and the check set from
  // the app's side, which calls nothing back.
  void setOnToggled(Command command, std::function<void(bool on)> onToggled) {
    toggleHandlers_[index(command)] = std::move(onToggled);
  }
  void setChecked(Command command, bool on);

 private:
  static size_t index(Command command) { return static_cast<size_t>(command); }

  std::array<QAction*, kCommandCount> actions_{};
  std::array<std::function<void()>, kCommandCount> handlers_;
  std::array<std::function<void(bool)>, kCommandCount> toggleHandlers_;
};

}  // namespace tonvale
