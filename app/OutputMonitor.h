#pragma once

#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "analysis/OutputMeter.h"
#include "analysis/OutputTap.h"
#include "analysis/SpectrumAnalyser.h"
#include "app/MainInterface.h"
#include "ui/LevelReadouts.h"
#include "ui/qt/AnalysisPanel.h"
#include "ui/qt/LevelMeterWidget.h"
#include "ui/qt/QtControls.h"

namespace tonvale {

// What the window shows of the output, read from the tap on the device's
// render path 30 times a second: the meter below the tabs, the dBFS readouts
// beside the level fields, and, while its window is open, the scope and the
// spectrum, analysed here on the main thread. main thread
class OutputMonitor {
 public:
  static constexpr int kUpdateMilliseconds = 33;
  // The scope shows 20 ms, found in the latest 70 ms: room to wait for a
  // rising crossing of a signal down to 20 Hz.
  static constexpr double kScopeSeconds = 0.020;
  static constexpr double kScopeSearchSeconds = 0.050;
  // A new spectrum once a sixteenth of its length has played since the last
  // (at most one an update): a long transform spans over a second, and
  // showing it anew 30 times a second would mostly show the same frames.
  static constexpr int32_t kSpectrumHopDivisor = 16;

  // `sampleRate` gives the output's rate as it stands (0 while unknown). The
  // tap, the interface and its window outlive the monitor.
  OutputMonitor(OutputTap& tap, MainInterface& interface, std::function<double()> sampleRate);
  ~OutputMonitor();
  OutputMonitor(const OutputMonitor&) = delete;
  OutputMonitor& operator=(const OutputMonitor&) = delete;

  void start();
  void stop();
  // One update, at `now` seconds on the steady clock (the timer's work).
  void update(double now);

  // Opens the scope and spectrum, or closes them when open.
  void toggleAnalysisPanel();
  // The spectrum's settings, as the panel's choices set them; the panel shows
  // them too.
  void setSpectrumLength(int32_t length);
  void setSpectrumAveraging(SpectrumAnalyser::Averaging averaging);
  LevelMeterWidget& meterWidget() const { return *meter_; }
  AnalysisPanel& analysisPanel() const { return *panel_; }
  SpectrumAnalyser& spectrumAnalyser() { return spectrum_; }
  LevelReadouts& levelReadouts() { return *readouts_; }

 private:
  void analyse(double rate, double now);
  void offerLengths(double rate);

  OutputTap& tap_;
  MainInterface& interface_;
  std::function<double()> sampleRate_;
  LevelMeterWidget* meter_;  // the window's
  AnalysisPanel* panel_;     // the window's
  OutputMeter levels_;
  SpectrumAnalyser spectrum_;
  std::vector<std::unique_ptr<QtLabel>> readoutLabels_;
  std::unique_ptr<LevelReadouts> readouts_;
  std::vector<int32_t> copy1_;
  std::vector<int32_t> copy2_;
  uint64_t scopedUpTo_ = 0;
  uint64_t analysedUpTo_ = 0;
  double lastAnalysis_ = 0.0;
  double offeredRate_ = 0.0;
  QTimer timer_;
};

}  // namespace tonvale
