#include "cli/AudioFileWriter.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/SampleFormatConversion.h"
#include "cli/UsageError.h"

namespace tonvale::cli {
namespace {

constexpr int kChannels = 2;

std::string lowerExtension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

std::string systemError(int error) {
  return std::strerror(error);
}

int sndfileFormat(FileType type, SampleFormat format) {
  int major = SF_FORMAT_WAV;
  if (type == FileType::Flac) major = SF_FORMAT_FLAC;
  if (type == FileType::Aiff) major = SF_FORMAT_AIFF;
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

}  // namespace

FileType fileTypeForPath(const std::string& path) {
  if (path == "-") return FileType::Raw;
  const std::string extension = lowerExtension(path);
  if (extension == ".wav") return FileType::Wav;
  if (extension == ".flac") return FileType::Flac;
  if (extension == ".aiff" || extension == ".aif") return FileType::Aiff;
  throw UsageError("FILE: '" + path +
                   "' has no known type; use a name ending in .wav, .flac or .aiff, or - for "
                   "raw samples on standard output");
}

SampleFormat sampleFormatFor(FileType type, const std::string& name) {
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
    throw UsageError("--format: '" + name + "' is not accepted; one of float, pcm16, pcm24, pcm32");
  }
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

// Where the converted samples go: a libsndfile handle on a temporary file, or
// raw bytes on standard output.
class AudioFileWriter::Sink {
 public:
  explicit Sink(const AudioFileOutput& output) : output_(output) {
    if (output.type == FileType::Raw) return;
    const std::filesystem::path target(output.path);
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    // A hidden name beside the target, so the rename stays within one file system.
    std::string name = target.filename().string();
    name.insert(0, 1, '.');
    name.append(".tonvale-XXXXXX");
    temporary_ = (folder / name).string();
    fd_ = mkstemp(temporary_.data());
    if (fd_ < 0) {
      const int error = errno;
      temporary_.clear();
      throw RuntimeFailure("cannot write " + output.path + ": " + systemError(error));
    }
    // mkstemp makes the file private; a rendered file gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd_, 0666 & ~mask);
    SF_INFO info{};
    info.samplerate = output.sampleRate;
    info.channels = kChannels;
    info.format = sndfileFormat(output.type, output.format);
    // A WAV target is opened as RF64 that falls back to plain WAV when it
    // closes under 4 GiB: long renders at high rates stay readable.
    if (output.type == FileType::Wav)
      info.format = (info.format & SF_FORMAT_SUBMASK) | SF_FORMAT_RF64;
    file_ = sf_open_fd(fd_, SFM_WRITE, &info, SF_FALSE);
    if (file_ == nullptr) {
      const std::string reason = sf_strerror(nullptr);
      discard();
      throw RuntimeFailure("cannot write " + output.path + ": " + reason);
    }
    if (output.type == FileType::Wav) sf_command(file_, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
  }

  ~Sink() { discard(); }
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  void writeFloats(const float* samples, int64_t frames) {
    if (sf_writef_float(file_, samples, frames) != frames) fail(sf_strerror(file_));
  }
  void writeIntegers(const int32_t* samples, int64_t frames) {
    if (sf_writef_int(file_, samples, frames) != frames) fail(sf_strerror(file_));
  }
  void writeBytes(const unsigned char* bytes, size_t count) {
    while (count > 0) {
      const ssize_t written = ::write(STDOUT_FILENO, bytes, count);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) fail(systemError(errno));
      bytes += written;
      count -= static_cast<size_t>(written);
    }
  }

  void commit() {
    if (output_.type == FileType::Raw) return;
    const int closeResult = sf_close(file_);
    file_ = nullptr;
    if (closeResult != 0) fail(sf_error_number(closeResult));
    if (fsync(fd_) != 0) fail(systemError(errno));
    ::close(fd_);
    fd_ = -1;
    if (std::rename(temporary_.c_str(), output_.path.c_str()) != 0) fail(systemError(errno));
    temporary_.clear();
  }

 private:
  [[noreturn]] void fail(const std::string& reason) {
    throw RuntimeFailure("cannot write " +
                         (output_.type == FileType::Raw ? "standard output" : output_.path) + ": " +
                         reason);
  }

  void discard() noexcept {
    if (file_ != nullptr) sf_close(file_);
    file_ = nullptr;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
  }

  AudioFileOutput output_;
  std::string temporary_;
  int fd_ = -1;
  SNDFILE* file_ = nullptr;
};

AudioFileWriter::AudioFileWriter(AudioFileOutput output)
    : output_(std::move(output)), sink_(std::make_unique<Sink>(output_)) {}

AudioFileWriter::~AudioFileWriter() = default;

void AudioFileWriter::write(const int32_t* interleaved, int64_t frames) {
  const auto count = static_cast<size_t>(frames) * kChannels;
  const SampleEncoding encoding = encodingOf(output_.format);
  if (output_.type == FileType::Raw) {
    bytes_.resize(count * bytesPerSample(encoding));
    clipped_ += convertToLittleEndian(encoding, interleaved, count, bytes_.data());
    return sink_->writeBytes(bytes_.data(), bytes_.size());
  }
  if (encoding == SampleEncoding::kFloat) {
    floats_.resize(count);
    clipped_ += convertToFloat(interleaved, count, floats_.data());
    return sink_->writeFloats(floats_.data(), frames);
  }
  integers_.resize(count);
  clipped_ += convertToLeftJustifiedPcm(encoding, interleaved, count, integers_.data());
  sink_->writeIntegers(integers_.data(), frames);
}

void AudioFileWriter::commit() {
  sink_->commit();
}

}  // namespace tonvale::cli
