/*
 * Turns interleaved stereo 8.24 frames into a sound file or a stream on standard output, and holds
 * the rules on which type, sample format, rate and length go together. The free functions judge a
 * request without opening anything; the writer does not repeat their checks, so they have to come
 * first. Building the writer opens the target and, for WAV, sends the header. Each write() then
 * converts one block into a buffer the writer keeps, adds to the clip count and hands the block to
 * Sink, which takes raw and WAV as bytes and FLAC and AIFF through a libsndfile handle. commit()
 * comes last, after the final block.
 */
#include "cli/AudioFileWriter.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "base/SampleFormatConversion.h"
#include "cli/DescriptorOutput.h"
#include "cli/Messages.h"
#include "cli/TargetFile.h"
#include "cli/UsageError.h"
#include "cli/ValueParsing.h"
#include "cli/WavHeader.h"

namespace tonvale::cli {
namespace {

// The frame size in bytes, the sample count in write() and libsndfile's channel count all come
// from this. wavHeader() is not passed it, so a change here does not reach the WAV header by
// itself.
constexpr int kChannels = 2;

// Gives the last extension with its dot, in lower case: "Take.WAV" gives ".wav" and "a.wav.flac"
// gives ".flac". A name without an extension, or one that is just ".wav", gives an empty string.
std::string lowerExtension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  // The characters pass as unsigned char because std::tolower is undefined for negative values,
  // which the bytes of a non-ASCII name have where char is signed.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

// FLAC and AIFF: the formats libsndfile writes for Tonvale.
int sndfileFormat(FileType type, SampleFormat format) {
  // Every type but Flac ends up as AIFF here, so raw and WAV must not be passed; Sink's
  // constructor returns before this call for both.
  const int major = type == FileType::Flac ? SF_FORMAT_FLAC : SF_FORMAT_AIFF;
  switch (format) {
    case SampleFormat::Float:
      return major | SF_FORMAT_FLOAT;
    case SampleFormat::Pcm16:
      return major | SF_FORMAT_PCM_16;
    case SampleFormat::Pcm24:
      return major | SF_FORMAT_PCM_24;
    case SampleFormat::Pcm32:
      return major | SF_FORMAT_PCM_32;
  }
  return major;
}

}  // namespace

SampleEncoding encodingOf(SampleFormat format) {
  switch (format) {
    case SampleFormat::Float:
      return SampleEncoding::kFloat;
    case SampleFormat::Pcm16:
      return SampleEncoding::kPcm16;
    case SampleFormat::Pcm24:
      return SampleEncoding::kPcm24;
    case SampleFormat::Pcm32:
      return SampleEncoding::kPcm32;
  }
  return SampleEncoding::kFloat;
}

FileType fileTypeForPath(const std::string& path) {
  if (path == "-") return FileType::Raw;
  const std::string extension = lowerExtension(path);
  if (extension == ".wav") return FileType::Wav;
  if (extension == ".flac") return FileType::Flac;
  if (extension == ".aiff" || extension == ".aif") return FileType::Aiff;
  throw UsageError("FILE: '" + echoed(path) +
                   "' has no known type; use a name ending in .wav, .flac or .aiff, or - for "
                   "raw samples on standard output");
}

SampleFormat sampleFormatFor(FileType type, const std::string& name) {
  // FLAC needs a default of its own, since the Float of the other types would be refused by the
  // check at the end.
  SampleFormat format = type == FileType::Flac ? SampleFormat::Pcm24 : SampleFormat::Float;
  if (name == "float")
    format = SampleFormat::Float;
  else if (name == "pcm16")
    format = SampleFormat::Pcm16;
  else if (name == "pcm24")
    format = SampleFormat::Pcm24;
  else if (name == "pcm32")
    format = SampleFormat::Pcm32;
  else if (!name.empty()) {
    refuseValue("--format", name, "one of float, pcm16, pcm24, pcm32");
  }
  // Runs on the resolved format rather than the name, so it covers the default too. With FLAC,
  // "pcm32" is a known name that gets past the list above and is stopped here.
  if (type == FileType::Flac && (format == SampleFormat::Float || format == SampleFormat::Pcm32)) {
    throw UsageError("--format: FLAC holds no " + std::string(sampleFormatName(format)) +
                     " samples; use pcm16 or pcm24 with .flac");
  }
  return format;
}

const char* sampleFormatName(SampleFormat format) {
  switch (format) {
    case SampleFormat::Float:
      return "float";
    case SampleFormat::Pcm16:
      return "pcm16";
    case SampleFormat::Pcm24:
      return "pcm24";
    case SampleFormat::Pcm32:
      return "pcm32";
  }
  return "float";
}

// Has to agree with bytesPerSample() for the encoding that encodingOf() gives: write() sizes its
// buffer by that one, while Sink counts frames by this one. A stereo pcm24 frame is 2 * 3 = 6
// bytes.
int sampleBytes(SampleFormat format) {
  switch (format) {
    case SampleFormat::Pcm16:
      return 2;
    case SampleFormat::Pcm24:
      return 3;
    case SampleFormat::Float:
    case SampleFormat::Pcm32:
      return 4;
  }
  return 4;
}

FileType targetType(const std::string& path, const std::string& typeName) {
  // Raw also stands for "no --type given", which makes it the default on "-". The tests for a file
  // below therefore look at typeName itself to tell the two apart.
  FileType asked = FileType::Raw;
  if (typeName == "wav")
    asked = FileType::Wav;
  else if (typeName == "flac")
    asked = FileType::Flac;
  else if (typeName == "aiff")
    asked = FileType::Aiff;
  else if (!typeName.empty() && typeName != "raw")
    refuseValue("--type", typeName, "one of raw, wav, flac, aiff");
  if (path == "-") {
    if (asked == FileType::Flac || asked == FileType::Aiff) {
      throw UsageError("--type: " + typeName +
                       " does not go to standard output; on - the types are raw and wav");
    }
    return asked;
  }
  // Throws for an unknown extension before --type is compared, so "take.dat" with --type wav is
  // refused for its name.
  const FileType byName = fileTypeForPath(path);
  // The comparison below would refuse raw as well, since byName cannot be Raw once "-" is dealt
  // with; this test comes first to give the more useful reason.
  if (typeName == "raw") {
    throw UsageError(
        "--type: raw goes to - only; a FILE takes the type of its extension (.wav, .flac, "
        ".aiff)");
  }
  if (!typeName.empty() && asked != byName) {
    throw UsageError("--type: " + typeName + " disagrees with the name " + echoed(path) +
                     "; a FILE takes the type of its extension, so leave --type out");
  }
  return byName;
}

// Only upper limits are checked, and only for FLAC: 44100 passes as it is below 65535, 96000
// passes as a multiple of 10, and 88211 is refused.
void checkSampleRate(FileType type, int sampleRate) {
  // FLAC's frame headers code a rate up to 65535 Hz, or in tens of Hz up to
  // 655350 Hz; libFLAC refuses any other in its streamable subset.
  if (type == FileType::Flac && sampleRate > 65535 &&
      (sampleRate % 10 != 0 || sampleRate > 655350)) {
    throw UsageError("--rate: " + std::to_string(sampleRate) +
                     " Hz does not fit a FLAC file; FLAC takes up to 65535 Hz, and multiples of "
                     "10 up to 655350 Hz");
  }
}

std::string libsndfileVersion() {
  return sf_version_string();
}

// Gives a count of frames, not samples. For AIFF in pcm24 a frame is 6 bytes, so the limit is
// (4294967295 - 1024) / 6 = 715827711 frames, a little over four hours at 48000 Hz.
int64_t maximumFrames(FileType type, SampleFormat format) {
  const int64_t frameBytes = int64_t{kChannels} * sampleBytes(format);
  constexpr int64_t kLargestByteCount = std::numeric_limits<int64_t>::max();
  // Room for any header in front of the samples, well above what is written.
  constexpr int64_t kHeaderAllowance = 1024;
  switch (type) {
    case FileType::Raw:
    case FileType::Wav:
      // The division rounds down, so frames * frameBytes plus the header allowance still fits in
      // an int64_t.
      return (kLargestByteCount - kHeaderAllowance) / frameBytes;
    case FileType::Flac:
      // The field counts samples per channel, so neither the format nor the channel count enters
      // into it.
      return (int64_t{1} << 36) - 1;  // STREAMINFO's total-samples field
    case FileType::Aiff:
      return (int64_t{0xFFFFFFFF} - kHeaderAllowance) / frameBytes;  // FORM and SSND sizes
  }
  return 0;
}

std::string targetDescription(FileType type, SampleFormat format, bool standardOutput) {
  switch (type) {
    case FileType::Raw:
      return "standard output";
    case FileType::Wav:
      return standardOutput ? "a WAV stream" : "a WAV file";
    case FileType::Flac:
      return "a FLAC file";
    case FileType::Aiff:
      return std::string("an AIFF file of ") + sampleFormatName(format) + " samples";
  }
  return "a file";
}

// Where the converted samples go: little-endian bytes (raw, or WAV behind its
// header) on standard output or a temporary file, or a libsndfile handle on a
// temporary file.
class AudioFileWriter::Sink {
 public:
  explicit Sink(const AudioFileOutput& output)
      : frameBytes_(static_cast<size_t>(kChannels * sampleBytes(output.format))) {
    const bool standardOutput = output.path == "-";
    // A null target_ marks standard output from here on: commit() then has no file to put in
    // place.
    if (!standardOutput) target_ = std::make_unique<TargetFile>(output.path);
    const int fd = standardOutput ? STDOUT_FILENO : target_->descriptor();
    if (output.type == FileType::Raw || output.type == FileType::Wav) {
      bytes_ = std::make_unique<DescriptorOutput>(
          fd, standardOutput ? std::string("standard output") : output.path);
      if (output.type == FileType::Wav) {
        // The header goes out ahead of the samples and nothing here returns to amend it, since a
        // pipe cannot be rewound; output.frames must hold the final length by now.
        const std::vector<unsigned char> header =
            wavHeader(output.format, output.sampleRate, output.frames);
        headerBytes_ = header.size();
        bytes_->write(header.data(), header.size(), header.size());
      }
      return;
    }
    // From here on target_ is used without a null test. That holds as long as the type came from
    // targetType(), which refuses FLAC and AIFF on "-".
    SF_INFO info{};
    info.samplerate = output.sampleRate;
    info.channels = kChannels;
    info.format = sndfileFormat(output.type, output.format);
    // SF_FALSE keeps sf_close() from closing the descriptor, so it is still open when
    // target_->commit() runs.
    file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
    // With no handle to ask, sf_strerror(nullptr) gives the reason the open failed.
    if (file_ == nullptr) target_->fail(sf_strerror(nullptr));
    // A PEAK chunk carries the time it was written: without it the same
    // command gives the same bytes.
    sf_command(file_, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
  }

  // Closes a handle that commit() did not get to. This body runs before the members are destroyed,
  // so libsndfile can still write through target_'s descriptor.
  ~Sink() {
    if (file_ != nullptr) sf_close(file_);
  }
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  // libsndfile counts frames here, not samples, so the buffer must hold twice `frames` values. A
  // smaller count than asked for is how it reports a failed write.
  void writeFloats(const float* samples, int64_t frames) {
    if (sf_writef_float(file_, samples, frames) != frames) target_->fail(sf_strerror(file_));
    sndfileFrames_ += frames;
  }
  void writeIntegers(const int32_t* samples, int64_t frames) {
    if (sf_writef_int(file_, samples, frames) != frames) target_->fail(sf_strerror(file_));
    sndfileFrames_ += frames;
  }
  // Returns early when a stop request arrives while the reader stalls.
  void writeBytes(const unsigned char* bytes, size_t count) {
    bytes_->write(bytes, count, frameBytes_);
  }

  void commit() {
    if (file_ != nullptr) {
      // libsndfile finishes the file on closing, so this has to come before the target's commit.
      // The handle is gone even when closing reports an error: file_ is cleared before fail(), or
      // the destructor would close it again, and the message is looked up by error code.
      const int closeResult = sf_close(file_);
      file_ = nullptr;
      if (closeResult != 0) target_->fail(sf_error_number(closeResult));
    }
    if (target_ != nullptr) target_->commit();
  }

  int64_t framesWritten() const {
    if (bytes_ == nullptr) return sndfileFrames_;
    const uint64_t written = bytes_->written();
    // The guard matters because the subtraction is unsigned and would wrap if only part of the
    // header went out. A partly written frame is not counted: with a 100-byte header, 4-byte
    // frames and 110 bytes out, (110 - 100) / 4 gives 2.
    return written <= headerBytes_ ? 0
                                   : static_cast<int64_t>((written - headerBytes_) / frameBytes_);
  }

 private:
  size_t frameBytes_;
  std::unique_ptr<TargetFile> target_;  // none on standard output
  // Set for raw and WAV only, as file_ is for FLAC and AIFF only; framesWritten() tells the two
  // routes apart by it. Declared after target_ so that it is destroyed first, while the descriptor
  // it was given still has its owner.
  std::unique_ptr<DescriptorOutput> bytes_;
  size_t headerBytes_ = 0;
  SNDFILE* file_ = nullptr;
  int64_t sndfileFrames_ = 0;
};

// Sink reads output_, not the parameter, which has been moved from by then. This relies on output_
// being declared before sink_, as members are initialised in order of declaration.
AudioFileWriter::AudioFileWriter(AudioFileOutput output)
    : output_(std::move(output)),
      sink_(std::make_unique<Sink>(output_)),
      bytesOut_(output_.type == FileType::Raw || output_.type == FileType::Wav) {}

// Defined here because unique_ptr needs the complete Sink to delete it, and the header only
// declares that class.
AudioFileWriter::~AudioFileWriter() = default;

void AudioFileWriter::write(const int32_t* interleaved, int64_t frames) {
  const auto count = static_cast<size_t>(frames) * kChannels;
  const SampleEncoding encoding = encodingOf(output_.format);
  if (bytesOut_) {
    // The buffer keeps its capacity between calls, so blocks of one size allocate only the first
    // time. 512 frames are 1024 samples, or 3072 bytes at 3 bytes each.
    bytes_.resize(count * bytesPerSample(encoding));
    // Clipping is counted at conversion, so it includes samples that a stop request then keeps
    // from going out.
    clipped_ += convertToLittleEndian(encoding, interleaved, count, bytes_.data());
    return sink_->writeBytes(bytes_.data(), bytes_.size());
  }
  if (encoding == SampleEncoding::kFloat) {
    floats_.resize(count);
    clipped_ += convertToFloat(interleaved, count, floats_.data());
    return sink_->writeFloats(floats_.data(), frames);
  }
  // libsndfile takes the top bits of each 32-bit integer for a narrower format, so the samples
  // must be left-justified: a pcm16 value of 1 is passed as 65536.
  integers_.resize(count);
  clipped_ += convertToLeftJustifiedPcm(encoding, interleaved, count, integers_.data());
  sink_->writeIntegers(integers_.data(), frames);
}

void AudioFileWriter::commit() {
  sink_->commit();
}

int64_t AudioFileWriter::framesWritten() const {
  return sink_->framesWritten();
}

}  // namespace tonvale::cli
