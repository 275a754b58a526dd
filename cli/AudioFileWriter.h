#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/SampleFormatConversion.h"

namespace tonvale::cli {

enum class SampleFormat { Float, Pcm16, Pcm24, Pcm32 };
enum class FileType { Wav, Flac, Aiff, Raw };

// The file type for a target path by its extension ("-" is raw standard
// output); throws UsageError for any other extension.
FileType fileTypeForPath(const std::string& path);
// The type of a target with --type `typeName` (empty when not given): on "-"
// raw (the default) or a WAV stream; with a file, the extension's type, which
// a --type must agree with. Throws UsageError.
FileType targetType(const std::string& path, const std::string& typeName);
// The format asked for ("float", "pcm16", "pcm24", "pcm32"; empty for the
// type's default), checked against what the type can hold; throws UsageError.
SampleFormat sampleFormatFor(FileType type, const std::string& name);
const char* sampleFormatName(SampleFormat format);
// How the format encodes an 8.24 sample.
SampleEncoding encodingOf(SampleFormat format);
// Bytes of one sample in the file: 4 for float, 2, 3 or 4 for PCM.
int sampleBytes(SampleFormat format);
// Refuses (UsageError, naming the limit) a rate the type cannot hold: FLAC
// takes up to 65535 Hz, and multiples of 10 up to 655350 Hz.
void checkSampleRate(FileType type, int sampleRate);
// The longest render the type holds in the format: raw samples and WAV (RF64
// past 4 GiB) as far as 64-bit byte counts go, FLAC its 36-bit frame count,
// AIFF its 32-bit chunk sizes.
int64_t maximumFrames(FileType type, SampleFormat format);
// "a FLAC file", "an AIFF file of pcm24 samples", "standard output": what a
// message about the type's limits calls it.
std::string targetDescription(FileType type, SampleFormat format, bool standardOutput);

// libsndfile's name and version ("libsndfile-1.2.0").
std::string libsndfileVersion();

struct AudioFileOutput {
  std::string path;  // "-" for standard output
  FileType type = FileType::Wav;
  SampleFormat format = SampleFormat::Float;
  int sampleRate = 48000;
  int64_t frames = 0;  // the length, known before the first sample (a WAV header holds it)
};

// Writes interleaved stereo 8.24 frames to a file. A file target is written
// under a temporary name beside it and only renamed into place by commit(), so
// a failed or interrupted render never leaves a half-written file under the
// target name (and never damages a file that was there). Tonvale writes WAV
// itself, header and samples, on a file and on standard output alike; FLAC
// and AIFF go through libsndfile. Throws RuntimeFailure.
class AudioFileWriter {
 public:
  explicit AudioFileWriter(AudioFileOutput output);
  ~AudioFileWriter();
  AudioFileWriter(const AudioFileWriter&) = delete;
  AudioFileWriter& operator=(const AudioFileWriter&) = delete;

  // Stops early, with the frames that went out counted, when a stop request
  // arrives while standard output waits for its reader.
  void write(const int32_t* interleaved, int64_t frames);
  // Flushes to storage and puts the file in place under its name.
  void commit();
  // Samples that went beyond full scale (saturated, for the PCM formats).
  uint64_t clippedSamples() const { return clipped_; }
  // Whole frames written so far (on standard output: that went out).
  int64_t framesWritten() const;

 private:
  class Sink;
  AudioFileOutput output_;
  std::unique_ptr<Sink> sink_;
  bool bytesOut_;  // raw and WAV: the samples as little-endian bytes
  std::vector<float> floats_;
  std::vector<int32_t> integers_;
  std::vector<unsigned char> bytes_;
  uint64_t clipped_ = 0;
};

}  // namespace tonvale::cli
