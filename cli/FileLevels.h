#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/BlockLevels.h"
#include "cli/AudioFileWriter.h"

namespace tonvale::cli {

// The peak and RMS of each channel of a file as render writes it: of the
// samples the file holds, so a PCM file's are rounded to its steps and
// saturated at full scale as the file has them, a float file's kept beyond.
// Measured as the window's meter measures (analysis/BlockLevels.h).
class FileLevels {
 public:
  explicit FileLevels(SampleFormat format);

  // The next `frames` frames of 8.24 samples, as the device pulled them.
  void add(const int32_t* channel1, const int32_t* channel2, uint32_t frames);
  const LevelTotals& channel(int index) const { return totals_[index == 1 ? 1 : 0]; }
  // "levels: channel 1 peak -20.00 dBFS, RMS -20.00 dBFS; channel 2 ...".
  std::string summary() const;

 private:
  SampleEncoding encoding_;
  double fullScale_;
  LevelTotals totals_[2];
  std::vector<int32_t> converted_;
};

}  // namespace tonvale::cli
