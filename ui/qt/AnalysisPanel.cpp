/*
 * Lays out a window with the scope, the spectrum and two choice boxes, and hands the user's
 * choices to callbacks that may be unset. Nothing here changes the two views when a choice is
 * made: that is left to the callbacks. The box of lengths starts empty and is filled by
 * setLengths.
 */
#include "ui/qt/AnalysisPanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "ui/qt/ScopeWidget.h"
#include "ui/qt/SpectrumWidget.h"

namespace tonvale {

AnalysisPanel::AnalysisPanel(QWidget* parent)
    : QWidget(parent, Qt::Window),
      scope_(new ScopeWidget),
      spectrum_(new SpectrumWidget),
      lengths_(new QComboBox),
      averaging_(new QComboBox) {
  setObjectName(QStringLiteral("analysisPanel"));
  setWindowTitle(QStringLiteral("Tonvale: Scope and Spectrum"));
  auto* column = new QVBoxLayout(this);
  column->addWidget(scope_, 2);
  column->addWidget(spectrum_, 3);
  auto* controls = new QHBoxLayout;
  auto* lengthLabel = new QLabel(QStringLiteral("FFT &length"));
  lengthLabel->setBuddy(lengths_);
  lengths_->setObjectName(QStringLiteral("fftLength"));
  lengths_->setToolTip(QStringLiteral(
      "Points of the transform: more give finer bins and a slower picture. The Hann window "
      "spans them all."));
  auto* averagingLabel = new QLabel(QStringLiteral("&Averaging"));
  averagingLabel->setBuddy(averaging_);
  averaging_->setObjectName(QStringLiteral("spectrumAveraging"));
  // The order matters: an item's index is itself the value passed on as the averaging.
  averaging_->addItems(
      {QStringLiteral("Off"), QStringLiteral("Slow (1 s)"), QStringLiteral("Fast (125 ms)")});
  averaging_->setToolTip(
      QStringLiteral("Each bin's power averaged over time, with the time constant named"));
  controls->addWidget(lengthLabel);
  controls->addWidget(lengths_);
  controls->addSpacing(16);
  controls->addWidget(averagingLabel);
  controls->addWidget(averaging_);
  controls->addStretch(1);
  column->addLayout(controls);
  resize(720, 600);

  // activated comes only from a choice by the user, not from an index set in code. The length is
  // read from the item's data, so its text could change freely.
  QObject::connect(lengths_, &QComboBox::activated, this, [this](int index) {
    if (onLength_ && index >= 0) onLength_(lengths_->itemData(index).toInt());
  });
  QObject::connect(averaging_, &QComboBox::activated, this, [this](int index) {
    if (onAveraging_ && index >= 0) onAveraging_(index);
  });
}

void AnalysisPanel::setLengths(const std::vector<int32_t>& lengths, int32_t current) {
  // Clearing and refilling move the current index; blocked, these moves reach no listener.
  const QSignalBlocker quiet(lengths_);
  lengths_->clear();
  for (const int32_t length : lengths) {
    lengths_->addItem(QString::number(length), length);
    // A current length that is not on offer leaves the first item selected.
    if (length == current) lengths_->setCurrentIndex(lengths_->count() - 1);
  }
}

}  // namespace tonvale
