#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tonvale::cli {

enum class SampleFormat { Float, Pcm16, Pcm24, Pcm32 };
enum class FileType { Wav, Flac, Aiff, Raw };

// The file type for a target path by its extension ("-" is raw standard
// output); throws UsageError for any other extension.
FileType fileTypeForPath(const std::string& path);
// The format asked for ("float", "pcm16", "pcm24", "pcm32"; empty for the
// type's default), checked against what the type can hold; throws UsageError.
SampleFormat sampleFormatFor(FileType type, const std::string& name);
const char* sampleFormatName(SampleFormat format);

struct AudioFileOutput {
  std::string path;  // "-" for standard output
  FileType type = FileType::Wav;
  SampleFormat format = SampleFormat::Float;
  int sampleRate = 48000;
};

// Writes interleaved stereo 8.24 frames to a file. A file target is written
// under a temporary name beside it and only renamed into place by commit(), so
// a failed or interrupted render never leaves a half-written file under the
// target name (and never damages a file that was there). Throws RuntimeFailure.
class AudioFileWriter {
 public:
  explicit AudioFileWriter(AudioFileOutput output);
  ~AudioFileWriter();
  AudioFileWriter(const AudioFileWriter&) = delete;
  AudioFileWriter& operator=(const AudioFileWriter&) = delete;

  void write(const int32_t* interleaved, int64_t frames);
  // Flushes to storage and puts the file in place under its name.
  void commit();
  // Samples that went beyond full scale (saturated, for the PCM formats).
  uint64_t clippedSamples() const { return clipped_; }

 private:
  class Sink;
  AudioFileOutput output_;
  std::unique_ptr<Sink> sink_;
  std::vector<float> floats_;
  std::vector<int32_t> integers_;
  std::vector<unsigned char> bytes_;
  uint64_t clipped_ = 0;
};

}  // namespace tonvale::cli
