/*
 * Runs one file render at a time from the dialog's settings. renderWords joins those settings with
 * the signals of the three screens into argument words, which serve both the command line shown
 * and the renderer. render starts the work, and the progress_ timer then polls renderer_ until it
 * no longer runs. last_ keeps the settings of the last Render press, so a dialog made later starts
 * from them.
 */
#include "app/RenderToFileCommand.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/MainInterface.h"
#include "cli/UsageError.h"

namespace tonvale {

namespace {

QString firstUpper(const std::string& text) {
  QString shown = QString::fromStdString(text);
  if (!shown.isEmpty()) shown[0] = shown[0].toUpper();
  return shown;
}

}  // namespace

RenderToFileCommand::RenderToFileCommand(MainInterface& interface, std::function<int()> rate)
    : interface_(interface), rate_(std::move(rate)) {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
  // The music folder may be unset or not exist on disk; the home folder then takes its place.
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
  last_.file = QDir(folder).filePath(QStringLiteral("tonvale.wav"));
  last_.type = QStringLiteral("wav");
  progress_.setInterval(kProgressMilliseconds);
  QObject::connect(&progress_, &QTimer::timeout, [this] { followProgress(); });
}

RenderToFileCommand::~RenderToFileCommand() {
  // The timer stops first, so no further tick is due while the dialog goes. Deleting a null
  // dialog_ does nothing.
  progress_.stop();
  delete dialog_;
}

void RenderToFileCommand::open() {
  // dialog_ is a QPointer and turns null if the window deletes the dialog, so a new one is made
  // when needed.
  if (dialog_ == nullptr) {
    dialog_ = new RenderDialog(&interface_.window(), last_,
                               QStringLiteral("%1 Hz, the output's").arg(rate_()));
    dialog_->setOnChange([this] { showCommandLine(); });
    dialog_->setOnRender([this] { render(); });
    dialog_->setOnCancel([this] { renderer_.cancel(); });
  }
  showCommandLine();
  dialog_->open();
  dialog_->raise();
}

std::vector<std::string> RenderToFileCommand::renderWords() const {
  // Without a dialog the words come from last_, which the constructor has filled with a file name
  // and type.
  const RenderSettings settings = dialog_ != nullptr ? dialog_->settings() : last_;
  FileRenderRequest request;
  // A relative name is taken from the home folder, and never read as an option.
  request.file = QDir::home().absoluteFilePath(settings.file).toStdString();
  request.seconds = settings.seconds;
  request.format = settings.format.toStdString();
  request.sampleRate = rate_();
  return windowRenderArguments(interface_.perSigViewController().zebPeriodicSignal(),
                               interface_.noiseViewController().zebNoiseSignal(),
                               interface_.sweepViewController().zebSweptSine(), request);
}

void RenderToFileCommand::showCommandLine() {
  if (dialog_ == nullptr) return;
  dialog_->setCommandLine(QString::fromStdString(shellCommandLine(renderWords())));
}

void RenderToFileCommand::render() {
  // A press while a render runs is ignored.
  if (dialog_ == nullptr || renderer_.poll() == FileRenderer::State::running) return;
  last_ = dialog_->settings();
  const std::vector<std::string> words = renderWords();
  // Shows the very words handed to the renderer, even if no change was reported since the last
  // update.
  dialog_->setCommandLine(QString::fromStdString(shellCommandLine(words)));
  std::vector<std::string> warnings;
  // A refusal becomes the dialog's outcome and returns before setRunning and the timer, so the
  // dialog stays ready for another try.
  try {
    warnings = renderer_.start(words);
  } catch (const cli::UsageError& refused) {
    dialog_->setOutcome(
        QStringLiteral("Cannot render: %1.").arg(QString::fromUtf8(refused.what())));
    return;
  }
  QString said;
  // Each warning gets its own line above the "Rendering" text.
  for (const std::string& warning : warnings) said += firstUpper(warning) + ".\n";
  dialog_->setOutcome(said + QStringLiteral("Rendering\u2026"));
  dialog_->setRunning(true);
  progress_.start();
}

void RenderToFileCommand::followProgress() {
  const FileRenderer::State state = renderer_.poll();
  // With the dialog gone the timer still polls until the render ends, then stops.
  if (dialog_ == nullptr) {
    if (state != FileRenderer::State::running) progress_.stop();
    return;
  }
  const int64_t total = renderer_.totalFrames();
  // A total of 0 shows as no progress rather than dividing by it; 24000 of 96000 frames gives
  // 0.25. This comes before the state check, so the last tick also updates the bar.
  dialog_->setProgress(
      total > 0 ? static_cast<double>(renderer_.framesDone()) / static_cast<double>(total) : 0.0);
  if (state == FileRenderer::State::running) return;
  progress_.stop();
  dialog_->setRunning(false);
  // The capital is for a message that opens the sentence; after "Failed: " the message is used as
  // it came.
  const QString message = firstUpper(renderer_.message());
  dialog_->setOutcome(
      state == FileRenderer::State::failed
          ? QStringLiteral("Failed: %1.").arg(QString::fromStdString(renderer_.message()))
          : message + QLatin1Char('.'));
}

}  // namespace tonvale
