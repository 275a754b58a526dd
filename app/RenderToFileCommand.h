#pragma once

#include <QPointer>
#include <QTimer>
#include <functional>

#include "app/FileRenderer.h"
#include "app/WindowRenderCommand.h"
#include "ui/qt/RenderDialog.h"

namespace tonvale {

class MainInterface;

// File > Render to File...: the dialog, the command line it shows, and the
// render of the window's signals that are on, as they are set when Render is
// pressed, on a worker thread with its progress and Cancel. main thread
class RenderToFileCommand {
 public:
  // How often the dialog's progress follows the worker.
  static constexpr int kProgressMilliseconds = 50;

  // `rate` tells the rate the window's signals are made for now. Both
  // outlive the command.
  RenderToFileCommand(MainInterface& interface, std::function<int()> rate);
  // A render that runs is cancelled and waited for.
  ~RenderToFileCommand();
  RenderToFileCommand(const RenderToFileCommand&) = delete;
  RenderToFileCommand& operator=(const RenderToFileCommand&) = delete;

  // Opens the dialog (or brings it forward).
  void open();
  RenderDialog* dialog() const { return dialog_; }
  FileRenderer& renderer() { return renderer_; }
  // The words after "tonvale render" for the dialog's settings now.
  std::vector<std::string> renderWords() const;

 private:
  void showCommandLine();
  void render();
  void followProgress();

  MainInterface& interface_;
  std::function<int()> rate_;
  QPointer<RenderDialog> dialog_;  // owned by the window
  RenderSettings last_;
  FileRenderer renderer_;
  QTimer progress_;
};

}  // namespace tonvale
