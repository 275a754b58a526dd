// Screenshots of the output meter, the level readouts, the scope and the
// spectrum in real windows (run under Xvfb by the test command), while a 1 kHz
// sine at -20 dBFS, pink noise and a logarithmic sweep play through the
// scripted output, block by block, as the sound card would take them. Written
// as PNG files into the given folder for a person to look at; it fails when a
// picture cannot be made or the pictures do not say what they must: the
// sine's spectrum peak within 0.1 dB of -20 dBFS at 1 kHz, the meter at its
// level, the scope's trace standing still, pink noise falling 3 dB an octave.
//   analysis_screenshots OUTPUT_FOLDER
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTest>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "tests/app/DesktopSession.h"
#include "tests/app/ScreenshotFile.h"
#include "ui/qt/ScopeWidget.h"
#include "ui/qt/SpectrumWidget.h"

namespace {

namespace fs = std::filesystem;
using tonvale::DesktopApp;
using tonvale::OutputMonitor;
using tonvale::test::DesktopSession;

constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 1024;

bool failed = false;

void check(bool ok, const char* what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
  if (!ok) failed = true;
}

bool save(QWidget& widget, const QDir& folder, const QString& name) {
  return tonvale::test::saveScreenshot(widget, folder, name, "analysis_screenshots");
}

// Plays `seconds` of the output through the scripted unit, updating the
// monitor as its timer would, on a clock that follows the frames played.
struct Player {
  DesktopSession& session;
  double now = 1000.0;
  std::array<std::vector<int32_t>, 2> samples{std::vector<int32_t>(kBlock),
                                              std::vector<int32_t>(kBlock)};
  std::array<tonvale::AudioBuffer, 2> buffers{};
  tonvale::AudioBufferList list{};

  explicit Player(DesktopSession& s) : session(s) {
    for (int c = 0; c < 2; ++c) buffers[c] = {1, kBlock * 4, samples[c].data()};
    list = {2, buffers.data()};
  }
  void play(double seconds) {
    OutputMonitor& monitor = session.app->outputMonitor();
    double sinceUpdate = 0.0;
    const auto blocks = static_cast<int>(std::ceil(seconds * kRate / kBlock));
    for (int block = 0; block < blocks; ++block) {
      session.backend.unit()->renderBlock(kBlock, &list);
      now += kBlock / kRate;
      sinceUpdate += kBlock / kRate;
      if (sinceUpdate >= OutputMonitor::kUpdateMilliseconds / 1000.0) {
        monitor.update(now);
        sinceUpdate = 0.0;
      }
    }
    QApplication::processEvents();
  }
};

// A value typed into a field and applied, as the user's Return does.
template <typename Screen>
void enter(tonvale::QtTextField& field, Screen& screen, const char* text) {
  field.setText(text);
  screen.textFieldAction(&field);
}

// The mean level of the spectrum's bins in the octave from `from` Hz.
double octaveMean(const tonvale::SpectrumAnalyser& analyser, double from) {
  double sum = 0.0;
  int count = 0;
  for (int32_t k = 1; k < analyser.binCount(); ++k) {
    const double hertz = k * kRate / analyser.length();
    if (hertz < from || hertz >= 2.0 * from) continue;
    sum += analyser.levels(0)[static_cast<size_t>(k)];
    ++count;
  }
  return sum / count;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: analysis_screenshots OUTPUT_FOLDER\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  QDir().mkpath(folder.path());
  const fs::path settings =
      fs::temp_directory_path() /
      ("tonvale-analysis-" + std::to_string(QCoreApplication::applicationPid()));
  fs::remove_all(settings);
  fs::create_directories(settings);
  bool ok = true;
  {
    DesktopSession session(settings);
    DesktopApp& app = *session.app;
    tonvale::MainInterface& ui = app.interface();
    tonvale::MainWindow& window = ui.window();
    OutputMonitor& monitor = app.outputMonitor();
    // The timer's updates are the player's here.
    monitor.stop();
    if (!QTest::qWaitForWindowExposed(&window)) {
      std::fprintf(stderr, "analysis_screenshots: the window never showed\n");
      return 1;
    }
    monitor.toggleAnalysisPanel();
    tonvale::AnalysisPanel& panel = monitor.analysisPanel();
    if (!QTest::qWaitForWindowExposed(&panel)) {
      std::fprintf(stderr, "analysis_screenshots: the scope and spectrum never showed\n");
      return 1;
    }
    monitor.setSpectrumLength(65536);
    monitor.setSpectrumAveraging(tonvale::SpectrumAnalyser::Averaging::slow);
    Player player(session);

    // A 1 kHz sine at -20 dBFS on each channel: a level of 20 % at centre.
    window.tabs()->setCurrentIndex(0);
    tonvale::QtPeriodicScreenForm& periodic = ui.periodicForm();
    enter(periodic.levelPan.levelTextField, ui.perSigViewController(), "20");
    enter(periodic.frequencyTextField, ui.perSigViewController(), "1k");
    periodic.signalSwitch.setOn(true);
    ui.perSigViewController().switchAction(&periodic.signalSwitch);
    player.play(3.0);
    const tonvale::SpectrumWidget& spectrum = panel.spectrum();
    check(std::fabs(spectrum.peak(0).dbfs + 20.0) < 0.1 &&
              std::fabs(spectrum.peak(0).hertz - 1000.0) < 0.5,
          "the sine's spectrum peak is within 0.1 dB of -20 dBFS at 1 kHz");
    check(std::fabs(monitor.meterWidget().levels(0).heldPeakDbfs + 20.0) < 0.05 &&
              std::fabs(monitor.meterWidget().levels(1).rmsDbfs + 20.0) < 0.05,
          "the meter reads the sine at -20 dBFS, peak and RMS");
    const tonvale::ScopeTrace before = panel.scope().trace();
    player.play(0.0371);  // an odd stretch later: another phase of the sine
    const tonvale::ScopeTrace after = panel.scope().trace();
    double largestMove = 0.0;
    for (int step = 0; step < 24; ++step) {
      const double at = 0.5 + 37.0 * step;
      const auto valueAt = [at](const tonvale::ScopeTrace& t) {
        const double position = t.startOffset + at;
        const auto i = static_cast<size_t>(position);
        const double f = position - static_cast<double>(i);
        return (1.0 - f) * t.channel1[i] + f * t.channel1[i + 1];
      };
      largestMove = std::max(largestMove, std::fabs(valueAt(before) - valueAt(after)));
    }
    check(before.triggered && after.triggered && largestMove < 1e-3,
          "the scope's trace stands still from one picture to the next");
    ok = save(window, folder, QStringLiteral("meter-sine")) && ok;
    ok = save(panel, folder, QStringLiteral("scope-spectrum-sine")) && ok;
    periodic.signalSwitch.setOn(false);
    ui.perSigViewController().switchAction(&periodic.signalSwitch);

    // Pink noise at full level.
    window.tabs()->setCurrentIndex(1);
    tonvale::QtNoiseScreenForm& noise = ui.noiseForm();
    noise.filterTypeSegControl.setSelectedSegmentIndex(1);
    ui.noiseViewController().segmentAction(&noise.filterTypeSegControl);
    enter(noise.levelPan.levelTextField, ui.noiseViewController(), "100");
    noise.signalSwitch.setOn(true);
    ui.noiseViewController().switchAction(&noise.signalSwitch);
    monitor.setSpectrumAveraging(tonvale::SpectrumAnalyser::Averaging::slow);
    player.play(8.0);
    const double fall = octaveMean(monitor.spectrumAnalyser(), 100.0) -
                        octaveMean(monitor.spectrumAnalyser(), 6400.0);
    std::printf("pink noise: %.2f dB down over the 6 octaves from 100 Hz to 6.4 kHz\n", fall);
    check(std::fabs(fall - 18.0) < 1.5, "pink noise falls 3 dB an octave on the display");
    ok = save(window, folder, QStringLiteral("meter-pink")) && ok;
    ok = save(panel, folder, QStringLiteral("scope-spectrum-pink")) && ok;
    noise.signalSwitch.setOn(false);
    ui.noiseViewController().switchAction(&noise.signalSwitch);

    // A logarithmic sweep from 20 Hz to 20 kHz in two seconds, at 20 %.
    window.tabs()->setCurrentIndex(2);
    tonvale::QtSweepScreenForm& sweep = ui.sweepForm();
    sweep.sweepTypeSegControl.setSelectedSegmentIndex(1);
    ui.sweepViewController().segmentAction(&sweep.sweepTypeSegControl);
    sweep.sweepDurationTypeSegControl.setSelectedSegmentIndex(0);
    ui.sweepViewController().segmentAction(&sweep.sweepDurationTypeSegControl);
    enter(sweep.lowFreqTextField, ui.sweepViewController(), "20");
    enter(sweep.highFreqTextField, ui.sweepViewController(), "20k");
    enter(sweep.sweepDurationTextField, ui.sweepViewController(), "2");
    enter(sweep.levelPan.levelTextField, ui.sweepViewController(), "20");
    sweep.signalSwitch.setOn(true);
    ui.sweepViewController().switchAction(&sweep.signalSwitch);
    monitor.setSpectrumLength(8192);
    monitor.setSpectrumAveraging(tonvale::SpectrumAnalyser::Averaging::off);
    player.play(1.3);
    check(std::fabs(monitor.meterWidget().levels(0).heldPeakDbfs + 20.0) < 0.1,
          "the meter reads the sweep's peak at -20 dBFS");
    ok = save(window, folder, QStringLiteral("meter-sweep")) && ok;
    ok = save(panel, folder, QStringLiteral("scope-spectrum-sweep")) && ok;
    sweep.signalSwitch.setOn(false);
    ui.sweepViewController().switchAction(&sweep.signalSwitch);
  }
  fs::remove_all(settings);
  return ok && !failed ? 0 : 1;
}
