/*
 * Builds a form from the outputs found and the current choice, and reads the new choice back from
 * the data behind each box's selected item, not its text. The device box leads: its row number
 * also indexes the channel counts and JACK flags kept beside it, and a new selection there
 * refreshes the rates, the channel boxes and the port rows in turn. Both routing refreshes end in
 * the same check, which also follows each change in a channel or port box and decides whether OK
 * can be pressed.
 */
#include "ui/qt/OutputDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tonvale {

namespace {

// Six significant digits without trailing zeros: 44100 reads "44.1 kHz", 48000 reads "48 kHz".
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
  // Several steps at once multiply: two up from 256 give 1024. The result is clamped while still a
  // double, so the cast to int stays in range: 100 halves to 50 and lands on 64.
  void stepBy(int steps) override {
    double frames = value();
    frames = steps > 0 ? frames * std::pow(2.0, steps) : frames / std::pow(2.0, -steps);
    setValue(static_cast<int>(std::clamp(std::round(frames), static_cast<double>(minimum()),
                                         static_cast<double>(maximum()))));
  }
};

}  // namespace

// The order matters beyond display: a probe's answer is matched to these rates by position.
const std::vector<double>& OutputDialog::offeredRates() {
  static const std::vector<double> rates{44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0};
  return rates;
}

// The boxes are filled before their signals are connected, so the refreshes run here only where
// they are called. The widgets start without a parent, and the layout hands them to the dialog.
OutputDialog::OutputDialog(QWidget* parent, const std::vector<OutputEntry>& outputs,
                           const OutputChoice& current, const QString& problem, RateProbe probe,
                           const std::vector<std::string>& jackPorts)
    : QDialog(parent),
      devices_(new QComboBox),
      rates_(new QComboBox),
      buffer_(new FramesBox),
      channelBoxes_{new QComboBox, new QComboBox},
      portBoxes_{new QComboBox, new QComboBox},
      channelProblem_(new QLabel),
      probe_(std::move(probe)),
      jackPorts_(current.jackPorts) {
  setObjectName(QStringLiteral("outputDialog"));
  setWindowTitle(QStringLiteral("Output"));
  devices_->setObjectName(QStringLiteral("outputDeviceBox"));
  rates_->setObjectName(QStringLiteral("sampleRateBox"));
  buffer_->setObjectName(QStringLiteral("bufferSizeBox"));
  for (const OutputEntry& output : outputs) {
    devices_->addItem(output.label, QString::fromStdString(output.device));
    outputChannels_.push_back(output.channels);
    connectsPorts_.push_back(output.connectsJackPorts);
  }
  const QString chosen = QString::fromStdString(current.device);
  int index = devices_->findData(chosen);
  // The missing output gets a row of its own, so accepting the dialog unchanged keeps it. Both
  // side lists must grow with it, or later lookups by row would miss; 0 channels means not known.
  if (index < 0) {
    devices_->addItem(chosen.isEmpty() ? QStringLiteral("System default")
                                       : QStringLiteral("%1 (not available now)").arg(chosen),
                      chosen);
    outputChannels_.push_back(0);
    connectsPorts_.push_back(false);
    index = devices_->count() - 1;
  }
  devices_->setCurrentIndex(index);

  for (double rate : offeredRates()) rates_->addItem(rateText(rate), rate);
  int rateIndex = rates_->findData(current.rate);
  // A rate outside the usual ones, say 32000, gets a row at the end and stays selectable.
  if (rateIndex < 0) {
    rates_->addItem(rateText(current.rate), current.rate);
    rateIndex = rates_->count() - 1;
  }
  rates_->setCurrentIndex(rateIndex);
  // Clamped before the cast, so a stored size of 16 shows as 64.
  buffer_->setValue(
      static_cast<int>(std::clamp(current.framesPerBuffer, kFewestFrames, kMostFrames)));
  buffer_->setToolTip(
      QStringLiteral("Frames the output is handed at a time, %1 to %2: fewer answer sooner, "
                     "more are safer from underflows")
          .arg(kFewestFrames)
          .arg(kMostFrames));
  // Reads the selected device and rate, so both must be set by now.
  markRates();
  channelBoxes_[0]->setObjectName(QStringLiteral("channel1Box"));
  channelBoxes_[1]->setObjectName(QStringLiteral("channel2Box"));
  // A nameless item carries each current channel into offerChannels(), which reads it as the wish
  // and then replaces it with the real list.
  channelBoxes_[0]->addItem(QString(), current.channel1);
  channelBoxes_[1]->addItem(QString(), current.channel2);
  for (QComboBox* box : channelBoxes_) {
    box->setToolTip(
        QStringLiteral("The output channel this channel plays on, or none; the output's other "
                       "channels play silence"));
  }
  offerChannels();
  for (size_t k = 0; k < portBoxes_.size(); ++k) {
    QComboBox* box = portBoxes_[k];
    box->setObjectName(QStringLiteral("jackPort%1Box").arg(k + 1));
    box->setToolTip(QStringLiteral("The JACK port out_%1 plays into, or none").arg(k + 1));
    for (const std::string& port : jackPorts) {
      box->addItem(QString::fromStdString(port), QString::fromStdString(port));
    }
    box->addItem(QStringLiteral("None"), QString::fromLatin1(kNoPort));
    const QString wanted = QString::fromStdString(current.jackPorts[k]);
    // A port that has gone is added after "None" and stays selected, so the choice survives while
    // its client is away.
    if (!wanted.isEmpty() && box->findData(wanted) < 0) {
      box->addItem(QStringLiteral("%1 (not there now)").arg(wanted), wanted);
    }
    // With no port wanted nothing was added after "None", so the last row is still "None". A
    // stored kNoPort is found by its data.
    box->setCurrentIndex(wanted.isEmpty() ? box->count() - 1 : box->findData(wanted));
  }
  QObject::connect(devices_, &QComboBox::currentIndexChanged, this, [this] {
    markRates();
    offerChannels();
    offerJackPorts();
  });

  form_ = new QFormLayout;
  QFormLayout* form = form_;
  form->addRow(QStringLiteral("&Device:"), devices_);
  form->addRow(QStringLiteral("Sample &rate:"), rates_);
  form->addRow(QStringLiteral("&Buffer size:"), buffer_);
  form->addRow(QStringLiteral("Channel &1 plays on:"), channelBoxes_[0]);
  form->addRow(QStringLiteral("Channel &2 plays on:"), channelBoxes_[1]);
  form->addRow(QStringLiteral("out_1 &connects to:"), portBoxes_[0]);
  form->addRow(QStringLiteral("out_2 c&onnects to:"), portBoxes_[1]);
  channelProblem_->setObjectName(QStringLiteral("channelProblemLabel"));
  channelProblem_->setWordWrap(true);
  channelProblem_->hide();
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
  column->addWidget(channelProblem_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  okButton_ = buttons->button(QDialogButtonBox::Ok);
  // Connected once the boxes are filled and OK exists, so each signal checks complete selections.
  for (QComboBox* box : {channelBoxes_[0], channelBoxes_[1], portBoxes_[0], portBoxes_[1]}) {
    QObject::connect(box, &QComboBox::currentIndexChanged, this, [this] { checkChannels(); });
  }
  // The rows must be in the form before they can be hidden. This also repeats the check now that
  // there is an OK button to set.
  offerJackPorts();
  QObject::connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  column->addWidget(buttons);
}

bool OutputDialog::jackChosen() const {
  const int index = devices_->currentIndex();
  return index >= 0 && static_cast<size_t>(index) < connectsPorts_.size() &&
         connectsPorts_[static_cast<size_t>(index)];
}

// The port boxes count only while the JACK output is chosen; for another output the ports given at
// the start are returned, even if the boxes were changed in between.
OutputChoice OutputDialog::choice() const {
  OutputChoice chosen{
      devices_->currentData().toString().toStdString(), rates_->currentData().toDouble(),
      static_cast<uint32_t>(buffer_->value()),          channelBoxes_[0]->currentData().toInt(),
      channelBoxes_[1]->currentData().toInt(),          jackPorts_};
  if (jackChosen()) {
    for (size_t k = 0; k < portBoxes_.size(); ++k) {
      chosen.jackPorts[k] = portBoxes_[k]->currentData().toString().toStdString();
    }
  }
  return chosen;
}

// Checks again because a port clash blocks OK only while the JACK output is chosen.
void OutputDialog::offerJackPorts() {
  const bool shown = jackChosen();
  for (QComboBox* box : portBoxes_) form_->setRowVisible(box, shown);
  checkChannels();
}

// An output whose channels are not known is offered as many as the choice
// reaches, and at least two.
void OutputDialog::offerChannels() {
  const int index = devices_->currentIndex();
  int channels = index >= 0 && static_cast<size_t>(index) < outputChannels_.size()
                     ? outputChannels_[static_cast<size_t>(index)]
                     : 0;
  // With channels 5 and 2 chosen, an output of unknown size offers five, so neither choice is
  // lost.
  if (channels <= 0) {
    channels = 2;
    for (QComboBox* box : channelBoxes_) channels = std::max(channels, box->currentData().toInt());
  }
  for (size_t k = 0; k < channelBoxes_.size(); ++k) {
    QComboBox* box = channelBoxes_[k];
    // Clearing and refilling would signal a change at each stage and check a half-filled box; one
    // check follows after both are done.
    const QSignalBlocker quiet(box);
    // A channel the output lacks goes back to the first two, or to none.
    const int natural = static_cast<int>(k) + 1;
    int wanted = box->currentData().toInt();
    // On a stereo output, 5 and 6 become 1 and 2; on a mono one, channel 2 becomes none. Choices
    // of 2 and 5 on stereo both end on 2, which the check then reports.
    if (wanted > channels) wanted = natural <= channels ? natural : 0;
    box->clear();
    for (int channel = 1; channel <= channels; ++channel) {
      box->addItem(QStringLiteral("Output %1").arg(channel), channel);
    }
    box->addItem(QStringLiteral("None"), 0);
    box->setCurrentIndex(box->findData(wanted));
  }
  checkChannels();
}

// Both at none is tested first, since two zeros would otherwise count as a clash. One channel at
// none is fine, and so are two ports at "None".
void OutputDialog::checkChannels() {
  const int channel1 = channelBoxes_[0]->currentData().toInt();
  const int channel2 = channelBoxes_[1]->currentData().toInt();
  QString problem;
  if (channel1 == 0 && channel2 == 0) {
    problem = QStringLiteral("Nothing would play: choose an output channel for channel 1 or 2.");
  } else if (channel1 == channel2) {
    problem = QStringLiteral("Channel 1 and channel 2 need output channels of their own.");
  } else if (jackChosen() && portBoxes_[0]->currentData() == portBoxes_[1]->currentData() &&
             portBoxes_[0]->currentData().toString() != QString::fromLatin1(kNoPort)) {
    problem = QStringLiteral("out_1 and out_2 need JACK ports of their own.");
  }
  channelProblem_->setText(problem);
  channelProblem_->setVisible(!problem.isEmpty());
  // The first call comes from the constructor, before the button exists.
  if (okButton_ != nullptr) okButton_->setEnabled(problem.isEmpty());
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
  // An empty answer counts as none too. Going on would grey out every offered rate.
  if (std::none_of(taken.begin(), taken.end(), [](bool t) { return t; })) return;  // no answer
  for (int i = 0; i < rates_->count(); ++i) {
    const auto at = std::find(offered.begin(), offered.end(), rates_->itemData(i).toDouble());
    const auto k = static_cast<size_t>(at - offered.begin());
    // A rate outside offeredRates() was never probed, so it stays enabled; one the answer is too
    // short to cover is disabled.
    model->item(i)->setEnabled(at == offered.end() || (k < taken.size() && taken[k]));
  }
  // Disabling an item does not deselect it, so the selection has to be moved by hand.
  if (model->item(rates_->currentIndex())->isEnabled()) return;
  const double wanted = rates_->currentData().toDouble();
  int nearest = -1;
  for (int i = 0; i < rates_->count(); ++i) {
    if (!model->item(i)->isEnabled()) continue;
    // From 192000 on an output that stops at 96000, this picks 96000. A tie keeps the earlier row.
    // The rate moved away from is not remembered for the next device.
    if (nearest < 0 || std::fabs(rates_->itemData(i).toDouble() - wanted) <
                           std::fabs(rates_->itemData(nearest).toDouble() - wanted)) {
      nearest = i;
    }
  }
  if (nearest >= 0) rates_->setCurrentIndex(nearest);
}

}  // namespace tonvale
