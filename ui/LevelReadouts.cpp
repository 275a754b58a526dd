#include "ui/LevelReadouts.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <numbers>
#include <vector>

#include "analysis/BlockLevels.h"
#include "analysis/Decibels.h"
#include "engine/PanLaw.h"
#include "engine/noise/PinkFilter.h"

namespace tonvale {
namespace {

// The pink filter starts from rest: its slowest section settles within a few
// thousand frames, well inside this much.
constexpr int32_t kSettleFrames = 1 << 15;
// A periodic sequence is measured over whole periods of at least 2^19 frames
// (about 11 s at 48 kHz), the random noise's peak over that many frames.
constexpr int64_t kMeasuredFrames = int64_t{1} << 19;
constexpr int32_t kBlockFrames = 4096;

LevelTotals renderMeasured(ZEBNoiseSignal& g, int64_t frames) {
  std::vector<int32_t> block(kBlockFrames);
  LevelTotals totals;
  for (int64_t done = 0; done < frames;) {
    const auto count = static_cast<int32_t>(std::min<int64_t>(kBlockFrames, frames - done));
    g.fillBuffer(block.data(), count, 1);
    totals.add(measureChannel(block.data(), count, 1), static_cast<uint64_t>(count));
    done += count;
  }
  return totals;
}

std::string channelFigures(const char* what, const double gains[2], double unit,
                           double (*dbfs)(double)) {
  std::string text = what;
  for (int c = 0; c < 2; ++c) {
    if (gains[c] <= 0.0) continue;
    text += c == 0 ? "  1: " : "   2: ";
    text += dbfsNumberText(dbfs(gains[c] * unit));
  }
  text += " dBFS";
  return text;
}

// The random noise's RMS in the long run. A stretch of it would not do: the
// pink noise's slow sections make its power vary from one stretch to the next
// by several percent even over seconds. Its white draws are uniform on
// [-1, 1) (RMS 1/sqrt(3)); its pink one filters draws of half that range, so
// its RMS is theirs times the filter's output gain and the root of the sum of
// the squares of the filter's impulse response.
double randomNoiseRms(int32_t filter) {
  const double white = std::numbers::inv_sqrt3;
  if (filter != kNoiseFilterPink) return white;
  PinkFilter impulse;
  double powerGain = 0.0;
  for (int i = 0; i < 100000; ++i) {
    const double y = impulse.filter(i == 0 ? 1.0 : 0.0);
    powerGain += y * y;
  }
  return kPinkGainRandom * 0.5 * white * std::sqrt(powerGain);
}

}  // namespace

LevelReadouts::LevelReadouts(const Sources& sources, const Outlets& outlets)
    : sources_(sources), outlets_(outlets) {}

LevelReadouts::UnitLevels LevelReadouts::measureNoise(Noise noise, int32_t filter, int32_t length,
                                                      bool appendZero) {
  auto g = makeGenerator<ZEBNoiseSignal>();
  int64_t period = 0;
  switch (noise) {
    case Noise::random:
      g->seedRandomNoise(1);
      g->setFilterType(filter);
      g->setSignalAmplitude(1.0);
      g->setRunningState(1);
      break;
    case Noise::mls:
      g->setSequenceLengthMLS(length);
      g->setAppendZeroToMLS(appendZero);
      g->setCurrentSequenceMLS();
      g->setFilterTypeMLS(filter);
      g->setSignalAmplitudeMLS(1.0);
      g->setRunningStateMLS(1);
      period = g->currentLengthMLS();
      break;
    case Noise::psRand:
      g->setSequenceLengthPsRand(length);
      g->setCurrentSequencePsRand();
      g->setFilterTypePsRand(filter);
      g->setSignalAmplitudePsRand(1.0);
      g->setRunningStatePsRand(1);
      period = g->currentLengthPsRand();
      break;
  }
  if (filter == kNoiseFilterPink) renderMeasured(*g, kSettleFrames);
  int64_t frames = kMeasuredFrames;
  if (period > 0) frames = (kMeasuredFrames + period - 1) / period * period;
  const LevelTotals totals = renderMeasured(*g, frames);
  if (noise == Noise::random) return UnitLevels{totals.peakValue(), randomNoiseRms(filter)};
  return UnitLevels{totals.peakValue(), totals.rmsValue()};
}

std::string LevelReadouts::readoutText(const double gains[2], const UnitLevels& unit, bool rms) {
  if (!(gains[0] > 0.0 || gains[1] > 0.0) || unit.peak <= 0.0) return "silent";
  std::string text = channelFigures("peak", gains, unit.peak, peakDbfs);
  if (rms) {
    text += '\n';
    text += channelFigures("RMS ", gains, unit.rms, rmsDbfs);
  }
  return text;
}

std::string LevelReadouts::toolTip(bool rms) {
  std::string text =
      "The peak level of this signal on each channel it reaches (1, 2), in dBFS: 0 dBFS is "
      "full scale.";
  if (rms) {
    text +=
        " And its RMS level (over whole periods of a sequence; the long-run RMS of the random "
        "noise), as AES17 reads it: a sine that reaches full scale is 0 dBFS RMS, 3.01 dB "
        "above 20 log10 of its RMS value, as on the output meter.";
  }
  return text;
}

LevelReadouts::UnitLevels LevelReadouts::noiseLevels(Noise noise, int32_t filter, int32_t length,
                                                     bool appendZero) {
  if (noise == Noise::random) length = 0;
  if (noise != Noise::mls) appendZero = false;
  const auto key = std::make_tuple(noise, filter, length, appendZero);
  const auto found = measured_.find(key);
  if (found != measured_.end()) return found->second;
  const UnitLevels levels = measureNoise(noise, filter, length, appendZero);
  measured_.emplace(key, levels);
  return levels;
}

void LevelReadouts::show(Label* label, const std::string& text) {
  if (label != nullptr && label->text() != text) label->setText(text);
}

void LevelReadouts::refresh() {
  double gains[2] = {};
  const UnitLevels wave{1.0, 0.0};  // every waveform and the sweep's sine reach +-1
  if (const ZEBPeriodicSignal* g = sources_.periodic) {
    const bool b =
        sources_.periodicSignal != nullptr && sources_.periodicSignal->selectedSegmentIndex() == 1;
    panScale(b ? g->signalAmplitude2() : g->signalAmplitude(), b ? g->panValue2() : g->panValue(),
             g->panType(), gains);
    show(outlets_.periodic, readoutText(gains, wave, false));
  }
  if (const ZEBSweptSine* g = sources_.sweep) {
    panScale(g->signalAmplitude(), g->panValue(), g->panType(), gains);
    show(outlets_.sweep, readoutText(gains, wave, false));
  }
  if (const ZEBNoiseSignal* g = sources_.noise) {
    const int32_t type =
        sources_.noiseType != nullptr ? sources_.noiseType->selectedSegmentIndex() : 0;
    UnitLevels unit;
    switch (type) {
      case 1:
        panScale(g->signalAmplitudeMLS(), g->panValueMLS(), g->panType(), gains);
        unit = noiseLevels(Noise::mls, g->filterTypeMLS(), g->sequenceLengthMLS(),
                           g->appendZeroToMLS());
        break;
      case 2:
        panScale(g->signalAmplitudePsRand(), g->panValuePsRand(), g->panType(), gains);
        unit = noiseLevels(Noise::psRand, g->filterTypePsRand(), g->sequenceLengthPsRand(), false);
        break;
      default:
        panScale(g->signalAmplitude(), g->panValue(), g->panType(), gains);
        unit = noiseLevels(Noise::random, g->filterType(), 0, false);
        break;
    }
    show(outlets_.noise, readoutText(gains, unit, true));
  }
}

}  // namespace tonvale
