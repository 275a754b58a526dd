#include "ui/qt/OutputDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tonvale {

namespace {
// The rates audio interfaces commonly run at.
constexpr double kRates[] = {44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0};

QString rateText(double rate) {
  return QStringLiteral("%1 kHz").arg(rate / 1000.0, 0, 'g', 6);
}
}  // namespace

OutputDialog::OutputDialog(QWidget* parent, const std::vector<std::string>& devices,
                           const OutputChoice& current, const QString& problem)
    : QDialog(parent), devices_(new QComboBox), rates_(new QComboBox) {
  setObjectName(QStringLiteral("outputDialog"));
  setWindowTitle(QStringLiteral("Output"));
  devices_->setObjectName(QStringLiteral("outputDeviceBox"));
  rates_->setObjectName(QStringLiteral("sampleRateBox"));
  devices_->addItem(QStringLiteral("System default"), QString());
  for (const std::string& name : devices) {
    devices_->addItem(QString::fromStdString(name), QString::fromStdString(name));
  }
  const QString chosen = QString::fromStdString(current.device);
  int index = devices_->findData(chosen);
  if (index < 0) {
    devices_->addItem(QStringLiteral("%1 (not available now)").arg(chosen), chosen);
    index = devices_->count() - 1;
  }
  devices_->setCurrentIndex(index);

  for (double rate : kRates) rates_->addItem(rateText(rate), rate);
  int rateIndex = rates_->findData(current.rate);
  if (rateIndex < 0) {
    rates_->addItem(rateText(current.rate), current.rate);
    rateIndex = rates_->count() - 1;
  }
  rates_->setCurrentIndex(rateIndex);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Device:"), devices_);
  form->addRow(QStringLiteral("Sample rate:"), rates_);
  auto* column = new QVBoxLayout(this);
  column->addLayout(form);
  auto* note = new QLabel(
      problem.isEmpty()
          ? QStringLiteral("A device that cannot run at the rate asked for runs at its own.")
          : problem);
  note->setWordWrap(true);
  column->addWidget(note);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  column->addWidget(buttons);
}

OutputChoice OutputDialog::choice() const {
  return OutputChoice{devices_->currentData().toString().toStdString(),
                      rates_->currentData().toDouble()};
}

}  // namespace tonvale
