/*
 * Builds the dialog that gathers a render's settings and shows how the render goes. It renders
 * nothing itself: edits and buttons call the owner's callbacks, and the owner answers through
 * setCommandLine, setRunning, setProgress and setOutcome. typeChanged keeps the file name and the
 * offered formats in step with the chosen type. running_ decides whether reject closes the dialog
 * or asks for a cancel.
 */
#include "ui/qt/RenderDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tonvale {

namespace {

// The types' extensions, names and default formats, as tonvale render has them.
struct FileType {
  const char* extension;
  const char* name;
  const char* defaultFormat;
  bool holdsFloat;
};
// The order here is the order in the type box, and the first entry is the one typeNamed falls back
// to.
constexpr FileType kTypes[] = {{"wav", "WAV", "float", true},
                               {"flac", "FLAC", "pcm24", false},
                               {"aiff", "AIFF", "float", true}};
// "float" must stay in this list: typeChanged looks up its index and uses it unchecked.
constexpr const char* kFormats[] = {"float", "pcm16", "pcm24", "pcm32"};
// The longest render offered: a day.
constexpr double kLongestSeconds = 86400.0;

const FileType& typeNamed(const QString& extension) {
  for (const FileType& type : kTypes) {
    if (extension == QLatin1String(type.extension)) return type;
  }
  // An unknown or empty extension gives WAV, so callers need no check.
  return kTypes[0];
}

}  // namespace

RenderDialog::RenderDialog(QWidget* parent, const RenderSettings& initial, const QString& rateText)
    : QDialog(parent),
      file_(new QLineEdit),
      seconds_(new QDoubleSpinBox),
      type_(new QComboBox),
      format_(new QComboBox),
      command_(new QLineEdit),
      render_(new QPushButton(QStringLiteral("&Render"))),
      cancel_(new QPushButton(QStringLiteral("Cancel"))),
      close_(new QPushButton(QStringLiteral("Close"))),
      progress_(new QProgressBar),
      outcome_(new QLabel) {
  setObjectName(QStringLiteral("renderDialog"));
  setWindowTitle(QStringLiteral("Render to File"));
  file_->setObjectName(QStringLiteral("renderFileEdit"));
  seconds_->setObjectName(QStringLiteral("renderSecondsBox"));
  type_->setObjectName(QStringLiteral("renderTypeBox"));
  format_->setObjectName(QStringLiteral("renderFormatBox"));
  command_->setObjectName(QStringLiteral("renderCommandLine"));
  outcome_->setObjectName(QStringLiteral("renderOutcome"));

  for (const FileType& type : kTypes) {
    // The name is what the user sees; the extension is the item's data, which settings and
    // typeNamed work with.
    type_->addItem(QString::fromLatin1(type.name), QString::fromLatin1(type.extension));
  }
  // findData returns -1 for an unknown type, and max turns that into item 0. The format below is
  // handled the same way and falls back to the default entry.
  type_->setCurrentIndex(std::max(0, type_->findData(initial.type)));
  // This entry must stay at index 0, where typeChanged renames it and falls back to it. Its empty
  // data is what settings returns as the format.
  format_->addItem(QString(), QString());  // the type's default; named by typeChanged
  for (const char* format : kFormats) format_->addItem(QString::fromLatin1(format), format);
  format_->setCurrentIndex(std::max(0, format_->findData(initial.format)));
  seconds_->setRange(0.001, kLongestSeconds);
  seconds_->setDecimals(3);
  seconds_->setSuffix(QStringLiteral(" s"));
  // Set after the range and decimals, because the box clamps and rounds at once: under its initial
  // maximum of 99.99, a length of 120 would be cut.
  seconds_->setValue(initial.seconds);
  file_->setText(initial.file);
  command_->setReadOnly(true);
  command_->setToolTip(QStringLiteral("The command that writes the same file, for scripts"));
  outcome_->setWordWrap(true);
  outcome_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  progress_->setRange(0, 1000);
  progress_->hide();
  cancel_->hide();
  render_->setDefault(true);

  auto* browse = new QToolButton;
  browse->setText(QStringLiteral("Browse\u2026"));
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(file_, 1);
  fileRow->addWidget(browse);
  auto* copy = new QToolButton;
  copy->setObjectName(QStringLiteral("copyCommandLine"));
  copy->setText(QStringLiteral("Copy"));
  auto* commandRow = new QHBoxLayout;
  commandRow->addWidget(command_, 1);
  commandRow->addWidget(copy);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("&File:"), fileRow);
  form->addRow(QStringLiteral("&Type:"), type_);
  form->addRow(QStringLiteral("F&ormat:"), format_);
  form->addRow(QStringLiteral("&Length:"), seconds_);
  form->addRow(QStringLiteral("Rate:"), new QLabel(rateText));
  form->addRow(QStringLiteral("Command:"), commandRow);
  auto* buttons = new QDialogButtonBox;
  // The roles only arrange the buttons. The box's accepted and rejected signals are not connected,
  // so Render leaves the dialog open, and each button's own click is handled below.
  buttons->addButton(render_, QDialogButtonBox::AcceptRole);
  buttons->addButton(cancel_, QDialogButtonBox::RejectRole);
  buttons->addButton(close_, QDialogButtonBox::RejectRole);
  auto* column = new QVBoxLayout(this);
  column->addLayout(form);
  column->addWidget(progress_);
  column->addWidget(outcome_);
  column->addWidget(buttons);

  // Needs the filled lists and the file name, and runs before the connections so that setting up
  // counts as no edit. It may already change the given name: out.wav with the type flac becomes
  // out.flac.
  typeChanged();
  QObject::connect(browse, &QToolButton::clicked, this, [this] { this->browse(); });
  QObject::connect(copy, &QToolButton::clicked, this,
                   [this] { QApplication::clipboard()->setText(command_->text()); });
  QObject::connect(type_, &QComboBox::currentIndexChanged, this, [this] {
    // The name and format are adjusted first, so the owner reads matching settings. If float has
    // to be dropped, the format box signals too and the owner is called twice.
    typeChanged();
    changed();
  });
  QObject::connect(format_, &QComboBox::currentIndexChanged, this, [this] { changed(); });
  QObject::connect(seconds_, &QDoubleSpinBox::valueChanged, this, [this] { changed(); });
  // textEdited fires only for the user's typing, so the setText calls in typeChanged and browse do
  // not come through here.
  QObject::connect(file_, &QLineEdit::textEdited, this, [this] { changed(); });
  QObject::connect(render_, &QPushButton::clicked, this, [this] {
    if (onRender_) onRender_();
  });
  QObject::connect(cancel_, &QPushButton::clicked, this, [this] {
    if (onCancel_) onCancel_();
  });
  // reject is virtual, so this reaches the override below and its check of running_.
  QObject::connect(close_, &QPushButton::clicked, this, &QDialog::reject);
}

RenderSettings RenderDialog::settings() const {
  return RenderSettings{file_->text().trimmed(), seconds_->value(), type_->currentData().toString(),
                        format_->currentData().toString()};
}

// The file's extension follows the type; the default format is named, and
// float is offered only where the type holds it.
void RenderDialog::typeChanged() {
  const FileType& type = typeNamed(type_->currentData().toString());
  QString file = file_->text().trimmed();
  if (!file.isEmpty()) {
    const QFileInfo info(file);
    const QString suffix = info.suffix().toLower();
    const bool known = suffix == QLatin1String("wav") || suffix == QLatin1String("flac") ||
                       suffix == QLatin1String("aiff") || suffix == QLatin1String("aif");
    // Only a known audio extension is replaced. For FLAC, take.wav keeps 8 - 3 - 1 = 4 characters
    // and becomes take.flac, while take.v2 is kept whole and becomes take.v2.flac.
    const QString stem = known ? file.left(file.size() - info.suffix().size() - 1) : file;
    file_->setText(stem + QLatin1Char('.') + QLatin1String(type.extension));
  }
  // Only the label changes; the entry's data stays empty.
  format_->setItemText(0, QStringLiteral("Default (%1)").arg(QLatin1String(type.defaultFormat)));
  // A combo box uses a QStandardItemModel unless given another model, and its items can be
  // disabled one by one.
  if (auto* model = qobject_cast<QStandardItemModel*>(format_->model())) {
    const int floatIndex = format_->findData(QStringLiteral("float"));
    model->item(floatIndex)->setEnabled(type.holdsFloat);
    // Disabling an item does not deselect it, so a chosen float is moved to the default.
    if (!type.holdsFloat && format_->currentIndex() == floatIndex) format_->setCurrentIndex(0);
  }
}

void RenderDialog::browse() {
  const FileType& type = typeNamed(type_->currentData().toString());
  const QString chosen = QFileDialog::getSaveFileName(
      this, QStringLiteral("Render to File"), file_->text(),
      QStringLiteral("%1 files (*.%2)")
          .arg(QLatin1String(type.name), QLatin1String(type.extension)));
  // An empty name means the user cancelled, and the settings stay as they were.
  if (chosen.isEmpty()) return;
  file_->setText(chosen);
  // The chosen name may lack the type's extension: with WAV, mix becomes mix.wav. As setText sends
  // no textEdited, changed is called by hand.
  typeChanged();
  changed();
}

void RenderDialog::changed() const {
  if (onChange_) onChange_();
}

void RenderDialog::setCommandLine(const QString& line) {
  command_->setText(line);
  // Shows a long command from its beginning, where setText would leave the cursor at the end.
  command_->setCursorPosition(0);
}

void RenderDialog::reject() {
  if (!running_) {
    QDialog::reject();
    return;
  }
  // The dialog stays open after this, and it can close only once setRunning(false) has been
  // called. The window's close button takes the same path, as QDialog sends it to reject.
  if (onCancel_) onCancel_();
}

void RenderDialog::setRunning(bool running) {
  running_ = running;
  // The casts give the list a single element type, without which the loop would not compile.
  for (QWidget* setting : {static_cast<QWidget*>(file_), static_cast<QWidget*>(seconds_),
                           static_cast<QWidget*>(type_), static_cast<QWidget*>(format_)}) {
    setting->setEnabled(!running);
  }
  render_->setVisible(!running);
  close_->setVisible(!running);
  cancel_->setVisible(running);
  progress_->setVisible(running);
  // Clears the value left from the previous render; at the end the bar is only hidden.
  if (running) progress_->setValue(0);
}

void RenderDialog::setProgress(double fraction) {
  // The bar counts in thousandths: 0.25 gives 250, and 1.2 is clamped to 1 and gives 1000.
  progress_->setValue(static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * 1000.0)));
}

void RenderDialog::setOutcome(const QString& text) {
  outcome_->setText(text);
}

}  // namespace tonvale
