#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace tonvale {

// What the Render to File dialog asks for.
struct RenderSettings {
  QString file;  // its extension follows the type
  double seconds = 10.0;
  QString type;    // "wav", "flac" or "aiff"
  QString format;  // "float", "pcm16", "pcm24", "pcm32"; empty: the type's default
};

// File > Render to File...: the file, its type and sample format, the length
// in seconds, the command line that makes the same file (to copy), and while
// a render runs its progress and Cancel. What Render and Cancel do is the
// app's; the dialog says what it is told. main thread
class RenderDialog final : public QDialog {
 public:
  RenderDialog(QWidget* parent, const RenderSettings& initial, const QString& rateText);

  RenderSettings settings() const;
  // Any setting changed: the command line is to be made again.
  void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }
  void setOnRender(std::function<void()> onRender) { onRender_ = std::move(onRender); }
  void setOnCancel(std::function<void()> onCancel) { onCancel_ = std::move(onCancel); }

  void setCommandLine(const QString& line);
  // Running: the settings and Render wait, Cancel and the progress show.
  void setRunning(bool running);
  void setProgress(double fraction);
  // What became of the last render (or why it cannot start).
  void setOutcome(const QString& text);
  // Escape or Close; while a render runs, Cancel, the dialog staying to say so.
  void reject() override;

  QLineEdit* fileEdit() const { return file_; }
  QDoubleSpinBox* secondsBox() const { return seconds_; }
  QComboBox* typeBox() const { return type_; }
  QComboBox* formatBox() const { return format_; }
  QLineEdit* commandLine() const { return command_; }
  QPushButton* renderButton() const { return render_; }
  QPushButton* cancelButton() const { return cancel_; }
  QProgressBar* progressBar() const { return progress_; }
  QLabel* outcomeLabel() const { return outcome_; }

 private:
  void typeChanged();
  void browse();
  void changed() const;

  QLineEdit* file_;
  QDoubleSpinBox* seconds_;
  QComboBox* type_;
  QComboBox* format_;
  QLineEdit* command_;
  QPushButton* render_;
  QPushButton* cancel_;
  QPushButton* close_;
  QProgressBar* progress_;
  QLabel* outcome_;
  bool running_ = false;
  std::function<void()> onChange_;
  std::function<void()> onRender_;
  std::function<void()> onCancel_;
};

}  // namespace tonvale
