#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QFormLayout;
class QLabel;
class QPushButton;
class QSpinBox;

namespace tonvale {

// The output to play on, by the name the sound system lists it under (empty:
// the system default), the rate to ask of it and the frames per buffer.
struct OutputChoice {
  std::string device;
  double rate = 48000.0;
  uint32_t framesPerBuffer = 1024;
  // The output channels (from 1; 0 for none) that play channel 1 and 2.
  int channel1 = 1;
  int channel2 = 2;
  // The JACK ports the JACK output's out_1 and out_2 connect to, kNoPort for
  // none; as they were when another output is chosen.
  std::array<std::string, 2> jackPorts;
};

// One output of the dialog's list: what the choice keeps, and what it says.
struct OutputEntry {
  std::string device;              // empty: the system default, whatever it is then
  QString label;                   // "Built-in Audio Analog Stereo · ALSA · 2 ch"
  int channels = 2;                // the output's channels; 0 when not known
  bool connectsJackPorts = false;  // the JACK output: its ports are chosen too
};

// Chooses the output device, the sample rate to ask of it and the buffer size.
// The rates the chosen output cannot run at are shown but cannot be chosen.
// main thread
class OutputDialog final : public QDialog {
 public:
  static constexpr uint32_t kFewestFrames = 64;
  static constexpr uint32_t kMostFrames = 8192;
  // A JACK port left unconnected.
  static constexpr const char* kNoPort = "-";
  // The rates audio interfaces commonly run at, in the order offered.
  static const std::vector<double>& offeredRates();
  // Which of offeredRates() the output `device` takes.
  using RateProbe = std::function<std::vector<bool>(const std::string& device)>;

  // `outputs` in the order shown (the system default first); `problem` says
  // why the list may be short (the sound system unreachable). A current
  // output that is not among them is offered as not available now. The
  // JACK output offers `jackPorts` (the JACK server's ports that take audio)
  // for out_1 and out_2, the current choice's chosen.
  OutputDialog(QWidget* parent, const std::vector<OutputEntry>& outputs,
               const OutputChoice& current, const QString& problem, RateProbe probe,
               const std::vector<std::string>& jackPorts = {});

  OutputChoice choice() const;
  QComboBox* deviceBox() const { return devices_; }
  QComboBox* rateBox() const { return rates_; }
  QSpinBox* bufferBox() const { return buffer_; }
  // For channel 1 and channel 2: "Output 1" to the chosen output's last
  // channel, then "None" (data 0).
  QComboBox* channel1Box() const { return channelBoxes_[0]; }
  QComboBox* channel2Box() const { return channelBoxes_[1]; }
  // "out_1 connects to" and "out_2 connects to": the JACK server's ports,
  // then "None"; shown while the JACK output is chosen.
  QComboBox* jackPort1Box() const { return portBoxes_[0]; }
  QComboBox* jackPort2Box() const { return portBoxes_[1]; }
  // Whether the rate box offers `rate` for choosing.
  bool rateEnabled(double rate) const;

 private:
  // Enables the rates the chosen output takes, and moves a rate it does not
  // take to the nearest one it does.
  void markRates();
  // Offers the chosen output's channels, keeping each choice it still has.
  void offerChannels();
  bool jackChosen() const;
  // Shows the JACK ports while the JACK output is chosen.
  void offerJackPorts();
  // Lets OK through only for a routing that plays something, each channel
  // on an output channel of its own, and, on JACK, out_1 and out_2 on
  // ports of their own.
  void checkChannels();

  QComboBox* devices_;
  QComboBox* rates_;
  QSpinBox* buffer_;
  std::array<QComboBox*, 2> channelBoxes_;
  std::array<QComboBox*, 2> portBoxes_;
  QFormLayout* form_ = nullptr;
  QLabel* channelProblem_;
  QPushButton* okButton_ = nullptr;
  std::vector<int> outputChannels_;  // per entry of devices_
  std::vector<bool> connectsPorts_;  // per entry of devices_
  RateProbe probe_;
  std::array<std::string, 2> jackPorts_;  // as given, for another output
};

}  // namespace tonvale
