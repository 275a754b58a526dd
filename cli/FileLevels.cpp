#include "cli/FileLevels.h"

#include "analysis/Decibels.h"
#include "base/SampleScale.h"

namespace tonvale::cli {

FileLevels::FileLevels(SampleFormat format)
    : encoding_(encodingOf(format)),
      // PCM as libsndfile takes it, left-justified: full scale at 2^31.
      fullScale_(encoding_ == SampleEncoding::kFloat ? kSampleOne : 2147483648.0) {}

void FileLevels::add(const int32_t* channel1, const int32_t* channel2, uint32_t frames) {
  const int32_t* channels[2] = {channel1, channel2};
  for (int c = 0; c < 2; ++c) {
    const int32_t* samples = channels[c];
    if (encoding_ != SampleEncoding::kFloat) {
      converted_.resize(frames);
      convertToLeftJustifiedPcm(encoding_, samples, frames, converted_.data());
      samples = converted_.data();
    }
    totals_[c].add(measureChannel(samples, static_cast<int32_t>(frames), 1), frames);
  }
}

std::string FileLevels::summary() const {
  std::string text = "levels:";
  for (int c = 0; c < 2; ++c) {
    text += c == 0 ? " channel 1 peak " : "; channel 2 peak ";
    text += dbfsNumberText(peakDbfs(totals_[c].peakValue(fullScale_)), 2);
    text += " dBFS, RMS ";
    text += dbfsNumberText(rmsDbfs(totals_[c].rmsValue(fullScale_)), 2);
    text += " dBFS";
  }
  return text;
}

}  // namespace tonvale::cli
