#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QComboBox;
class QLabel;

namespace tonvale {

// The output to play on, by the name the sound system lists it under (empty:
// the system default), and the rate to ask of it.
struct OutputChoice {
  std::string device;
  double rate = 48000.0;
};

// Chooses the output device and the preferred sample rate. main thread
class OutputDialog final : public QDialog {
 public:
  // `problem` says why the list may be short (the sound system unreachable).
  OutputDialog(QWidget* parent, const std::vector<std::string>& devices,
               const OutputChoice& current, const QString& problem);

  OutputChoice choice() const;
  QComboBox* deviceBox() const { return devices_; }
  QComboBox* rateBox() const { return rates_; }

 private:
  QComboBox* devices_;
  QComboBox* rates_;
};

}  // namespace tonvale
