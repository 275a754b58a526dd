/*
 * Polls the output tap from a timer and passes what it finds to the meter, the readouts and the
 * analysis panel. update() handles the levels at each tick and calls analyse() only when the panel
 * shows and the rate is known. analyse() compares the tap's frame count with scopedUpTo_ and
 * analysedUpTo_ to decide whether the scope and the spectrum are due, normally with one copy for
 * both. Setting analysedUpTo_ or offeredRate_ to 0 makes the next spectrum due or has the lengths
 * offered again.
 */
#include "app/OutputMonitor.h"

#include <QComboBox>
#include <QLabel>
#include <algorithm>
#include <cmath>

#include "analysis/ScopeTrace.h"
#include "ui/qt/LevelReadoutLabel.h"
#include "ui/qt/ScopeWidget.h"
#include "ui/qt/SpectrumWidget.h"

namespace tonvale {
namespace {

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

OutputMonitor::OutputMonitor(OutputTap& tap, MainInterface& interface,
                             std::function<double()> sampleRate)
    : tap_(tap),
      interface_(interface),
      sampleRate_(std::move(sampleRate)),
      meter_(new LevelMeterWidget),
      panel_(new AnalysisPanel(&interface.window())),
      copy1_(OutputTap::kLongestCopy),
      copy2_(OutputTap::kLongestCopy) {
  MainWindow& window = interface.window();
  window.setOutputMeter(meter_);
  window.menus().setHandler(WindowMenus::Command::analysis, [this] { toggleAnalysisPanel(); });

  LevelReadouts::Outlets outlets;
  Label** readoutOutlets[] = {&outlets.periodic, &outlets.noise, &outlets.sweep};
  QWidget* pages[] = {interface.periodicForm().page(), interface.noiseForm().page(),
                      interface.sweepForm().page()};
  // In both arrays index 0 is periodic, 1 noise and 2 sweep; only noise asks for the other tool
  // tip. A page that gives no label is skipped, leaving its outlet as it was made.
  for (int i = 0; i < 3; ++i) {
    QLabel* label = addLevelReadoutLabel(pages[i]);
    if (label == nullptr) continue;
    label->setToolTip(QString::fromStdString(LevelReadouts::toolTip(i == 1)));
    readoutLabels_.push_back(std::make_unique<QtLabel>(label));
    *readoutOutlets[i] = readoutLabels_.back().get();
  }
  readouts_ = std::make_unique<LevelReadouts>(
      LevelReadouts::Sources{&interface.perSigViewController().zebPeriodicSignal(),
                             &interface.periodicForm().signalABSegControl,
                             &interface.noiseViewController().zebNoiseSignal(),
                             &interface.noiseForm().noiseTypeSegControl,
                             &interface.sweepViewController().zebSweptSine()},
      outlets);

  panel_->setOnLengthChosen([this](int32_t length) { setSpectrumLength(length); });
  panel_->setOnAveragingChosen([this](int averaging) {
    setSpectrumAveraging(static_cast<SpectrumAnalyser::Averaging>(averaging));
  });
  timer_.setInterval(kUpdateMilliseconds);
  QObject::connect(&timer_, &QTimer::timeout, [this] { update(steadySeconds()); });
}

OutputMonitor::~OutputMonitor() {
  // The window's menus outlive the monitor and the handler captures this, so it is taken away
  // here.
  timer_.stop();
  interface_.window().menus().setHandler(WindowMenus::Command::analysis, nullptr);
}

void OutputMonitor::start() {
  readouts_->refresh();
  timer_.start();
}

void OutputMonitor::stop() {
  timer_.stop();
}

void OutputMonitor::toggleAnalysisPanel() {
  if (panel_->isVisible()) {
    panel_->hide();
    tap_.setSamplesWanted(false);
    return;
  }
  tap_.setSamplesWanted(true);
  offerLengths(sampleRate_());
  panel_->show();
  panel_->raise();
  panel_->activateWindow();
}

void OutputMonitor::setSpectrumLength(int32_t length) {
  spectrum_.setLength(length);
  analysedUpTo_ = 0;   // a spectrum as soon as there are frames enough
  offeredRate_ = 0.0;  // offered again, showing the length in use
  offerLengths(sampleRate_());
}

void OutputMonitor::setSpectrumAveraging(SpectrumAnalyser::Averaging averaging) {
  spectrum_.setAveraging(averaging);
  analysedUpTo_ = 0;
  panel_->averagingChoice()->setCurrentIndex(static_cast<int>(averaging));
}

void OutputMonitor::offerLengths(double rate) {
  // Negated so that a NaN rate is refused too. A rate already offered returns at once, which keeps
  // the list from being refilled at each update.
  if (!(rate > 0.0) || rate == offeredRate_) return;
  offeredRate_ = rate;
  panel_->setLengths(SpectrumAnalyser::offeredLengths(rate), spectrum_.length());
}

void OutputMonitor::update(double now) {
  const double rate = sampleRate_();
  LevelTotals totals[2];
  tap_.takeLevels(totals[0], totals[1]);
  // 48000 stands in while the rate is unknown, so the levels are still worked out with a positive
  // rate.
  levels_.update(totals[0], totals[1], rate > 0.0 ? rate : 48000.0, now);
  meter_->setLevels(levels_.channel(0), levels_.channel(1));
  readouts_->refresh();
  // The render thread copies the samples only while the scope and spectrum
  // show (the window's own close button hides them too).
  const bool shown = panel_->isVisible();
  if (tap_.samplesWanted() != shown) tap_.setSamplesWanted(shown);
  if (shown && rate > 0.0) analyse(rate, now);
}

void OutputMonitor::analyse(double rate, double now) {
  offerLengths(rate);
  const auto scopeFrames = static_cast<uint32_t>(std::lround(kScopeSeconds * rate));
  // At 48000 Hz the scope shows 960 frames found among the latest 3360. At high rates the search
  // is cut to kLongestCopy, the size of the copy buffers.
  const auto searchFrames = std::min<uint32_t>(
      OutputTap::kLongestCopy,
      static_cast<uint32_t>(std::lround((kScopeSeconds + kScopeSearchSeconds) * rate)));
  const auto length = static_cast<uint32_t>(spectrum_.length());
  const uint64_t written = tap_.framesWritten();
  // Nothing new (the output stands still): the pictures stay as they are.
  if (written == scopedUpTo_) return;
  // Due when none has been made, after a hop, or when the count has gone backwards. With a length
  // of 16384 the hop is 1024 frames. A length beyond kLongestCopy is never due, which keeps the
  // copy within the buffers.
  const bool spectrumDue =
      length <= OutputTap::kLongestCopy &&
      (analysedUpTo_ == 0 || written >= analysedUpTo_ + length / kSpectrumHopDivisor ||
       written < analysedUpTo_);
  const uint32_t frames = spectrumDue ? std::max(searchFrames, length) : searchFrames;
  const uint64_t end = tap_.copyLatest(copy1_.data(), copy2_.data(), frames);
  if (end == 0) {
    // Not enough played yet for the spectrum: the scope alone, meanwhile.
    if (!spectrumDue || tap_.copyLatest(copy1_.data(), copy2_.data(), searchFrames) == 0) return;
    panel_->scope().setTrace(
        triggeredTrace(copy1_.data(), copy2_.data(), searchFrames, scopeFrames), rate);
    // analysedUpTo_ is left alone, so the spectrum is tried again at the next update that finds
    // new frames.
    scopedUpTo_ = written;
    return;
  }
  scopedUpTo_ = end;
  // The copy ends at the newest frame, so each reader takes its tail: with 16384 frames copied and
  // 3360 searched, the scope's part starts at 13024.
  const size_t offset = frames - searchFrames;
  panel_->scope().setTrace(
      triggeredTrace(copy1_.data() + offset, copy2_.data() + offset, searchFrames, scopeFrames),
      rate);
  if (!spectrumDue) return;
  analysedUpTo_ = end;
  spectrum_.analyse(copy1_.data() + (frames - length), copy2_.data() + (frames - length),
                    lastAnalysis_ > 0.0 ? now - lastAnalysis_ : 0.0);
  lastAnalysis_ = now;
  panel_->spectrum().setSpectrum(spectrum_, rate);
}

}  // namespace tonvale
