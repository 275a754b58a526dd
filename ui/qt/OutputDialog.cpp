#include "ui/qt/OutputDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tonvale {

namespace {

QString rateText(double rate) {
  return QStringLiteral("%1 kHz").arg(rate / 1000.0, 0, 'g', 6);
}

// A buffer size steps by doubling and halving, as buffer sizes go, and takes
// any whole number typed within its range.
class FramesBox final : public QSpinBox {
 public:
  FramesBox() {
    setRange(static_cast<int>(OutputDialog::kFewestFrames),
             static_cast<int>(OutputDialog::kMostFrames));
    setSuffix(QStringLiteral(" frames"));
  }
  void stepBy(int steps) override {
    double frames = value();
    frames = steps > 0 ? frames * std::pow(2.0, steps) : frames / std::pow(2.0, -steps);
    setValue(static_cast<int>(std::clamp(std::round(frames), static_cast<double>(minimum()),
                                         static_cast<double>(maximum()))));
  }
};

}  // namespace

const std::vector<double>& OutputDialog::offeredRates() {
  static const std::vector<double> rates{44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0};
  return rates;
}

OutputDialog::OutputDialog(QWidget* parent, const std::vector<OutputEntry>& outputs,
                           const OutputChoice& current, const QString& problem, RateProbe probe)
    : QDialog(parent),
      devices_(new QComboBox),
      rates_(new QComboBox),
      buffer_(new FramesBox),
      probe_(std::move(probe)) {
  setObjectName(QStringLiteral("outputDialog"));
  setWindowTitle(QStringLiteral("Output"));
  devices_->setObjectName(QStringLiteral("outputDeviceBox"));
  rates_->setObjectName(QStringLiteral("sampleRateBox"));
  buffer_->setObjectName(QStringLiteral("bufferSizeBox"));
  for (const OutputEntry& output : outputs) {
    devices_->addItem(output.label, QString::fromStdString(output.device));
  }
  const QString chosen = QString::fromStdString(current.device);
  int index = devices_->findData(chosen);
  if (index < 0) {
    devices_->addItem(chosen.isEmpty() ? QStringLiteral("System default")
                                       : QStringLiteral("%1 (not available now)").arg(chosen),
                      chosen);
    index = devices_->count() - 1;
  }
  devices_->setCurrentIndex(index);

  for (double rate : offeredRates()) rates_->addItem(rateText(rate), rate);
  int rateIndex = rates_->findData(current.rate);
  if (rateIndex < 0) {
    rates_->addItem(rateText(current.rate), current.rate);
    rateIndex = rates_->count() - 1;
  }
  rates_->setCurrentIndex(rateIndex);
  buffer_->setValue(
      static_cast<int>(std::clamp(current.framesPerBuffer, kFewestFrames, kMostFrames)));
  buffer_->setToolTip(
      QStringLiteral("Frames the output is handed at a time, %1 to %2: fewer answer sooner, "
                     "more are safer from underflows")
          .arg(kFewestFrames)
          .arg(kMostFrames));
  markRates();
  QObject::connect(devices_, &QComboBox::currentIndexChanged, this, [this] { markRates(); });

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("&Device:"), devices_);
  form->addRow(QStringLiteral("Sample &rate:"), rates_);
  form->addRow(QStringLiteral("&Buffer size:"), buffer_);
  auto* column = new QVBoxLayout(this);
  column->addLayout(form);
  auto* note = new QLabel(
      problem.isEmpty()
          ? QStringLiteral("A rate the chosen output cannot run at is greyed out. An output that "
                           "cannot run at the rate asked for runs at its own, and the signals "
                           "follow it.")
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
                      rates_->currentData().toDouble(), static_cast<uint32_t>(buffer_->value())};
}

bool OutputDialog::rateEnabled(double rate) const {
  const auto* model = qobject_cast<const QStandardItemModel*>(rates_->model());
  const int index = rates_->findData(rate);
  return index >= 0 && model != nullptr && model->item(index)->isEnabled();
}

void OutputDialog::markRates() {
  auto* model = qobject_cast<QStandardItemModel*>(rates_->model());
  if (model == nullptr || !probe_) return;
  const std::vector<double>& offered = offeredRates();
  const std::vector<bool> taken = probe_(devices_->currentData().toString().toStdString());
  if (std::none_of(taken.begin(), taken.end(), [](bool t) { return t; })) return;  // no answer
  for (int i = 0; i < rates_->count(); ++i) {
    const auto at = std::find(offered.begin(), offered.end(), rates_->itemData(i).toDouble());
    const auto k = static_cast<size_t>(at - offered.begin());
    model->item(i)->setEnabled(at == offered.end() || (k < taken.size() && taken[k]));
  }
  if (model->item(rates_->currentIndex())->isEnabled()) return;
  const double wanted = rates_->currentData().toDouble();
  int nearest = -1;
  for (int i = 0; i < rates_->count(); ++i) {
    if (!model->item(i)->isEnabled()) continue;
    if (nearest < 0 || std::fabs(rates_->itemData(i).toDouble() - wanted) <
                           std::fabs(rates_->itemData(nearest).toDouble() - wanted)) {
      nearest = i;
    }
  }
  if (nearest >= 0) rates_->setCurrentIndex(nearest);
}

}  // namespace tonvale
