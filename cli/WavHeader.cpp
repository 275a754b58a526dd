#include "cli/WavHeader.h"

#include <string_view>

namespace tonvale::cli {
namespace {

constexpr int kChannels = 2;
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint64_t kLargestRiffSize = 0xFFFFFFFFULL;

class LittleEndian {
 public:
  void tag(std::string_view fourCharacters) {
    bytes_.insert(bytes_.end(), fourCharacters.begin(), fourCharacters.end());
  }
  void u16(uint16_t value) { put(value, 2); }
  void u32(uint32_t value) { put(value, 4); }
  void u64(uint64_t value) { put(value, 8); }
  std::vector<unsigned char> take() { return std::move(bytes_); }

 private:
  void put(uint64_t value, int count) {
    for (int i = 0; i < count; ++i) bytes_.push_back(static_cast<unsigned char>(value >> (8 * i)));
  }
  std::vector<unsigned char> bytes_;
};

bool isFloat(SampleFormat format) {
  return format == SampleFormat::Float;
}

// fmt and fact with their chunk headers: what follows the RIFF (and ds64)
// chunk and precedes the data chunk's header.
uint64_t formatChunksSize(SampleFormat format) {
  return isFloat(format) ? 8 + 18 + 8 + 4 : 8 + 16;
}

uint64_t dataSize(SampleFormat format, int64_t frames) {
  return static_cast<uint64_t>(frames) * kChannels * static_cast<uint64_t>(sampleBytes(format));
}

}  // namespace

bool wavNeedsRF64(SampleFormat format, int64_t frames) {
  // The RIFF size counts from after itself: "WAVE", the chunks, the data.
  return 4 + formatChunksSize(format) + 8 + dataSize(format, frames) > kLargestRiffSize;
}

std::vector<unsigned char> wavHeader(SampleFormat format, int sampleRate, int64_t frames) {
  return wavHeader(format, sampleRate, frames, wavNeedsRF64(format, frames));
}

std::vector<unsigned char> wavHeader(SampleFormat format, int sampleRate, int64_t frames,
                                     bool rf64) {
  const uint64_t data = dataSize(format, frames);
  constexpr uint64_t kDs64ChunkSize = 8 + 28;
  const uint64_t riffSize = 4 + (rf64 ? kDs64ChunkSize : 0) + formatChunksSize(format) + 8 + data;
  const auto bytes = static_cast<uint16_t>(sampleBytes(format));
  LittleEndian out;
  out.tag(rf64 ? "RF64" : "RIFF");
  out.u32(rf64 ? 0xFFFFFFFFU : static_cast<uint32_t>(riffSize));
  out.tag("WAVE");
  if (rf64) {
    out.tag("ds64");
    out.u32(28);
    out.u64(riffSize);
    out.u64(data);
    out.u64(static_cast<uint64_t>(frames));
    out.u32(0);  // no table of further chunk sizes
  }
  out.tag("fmt ");
  out.u32(isFloat(format) ? 18 : 16);
  out.u16(isFloat(format) ? kFormatFloat : kFormatPcm);
  out.u16(kChannels);
  out.u32(static_cast<uint32_t>(sampleRate));
  out.u32(static_cast<uint32_t>(sampleRate) * kChannels * bytes);
  out.u16(static_cast<uint16_t>(kChannels * bytes));
  out.u16(static_cast<uint16_t>(8 * bytes));
  if (isFloat(format)) {
    out.u16(0);  // no extension follows
    out.tag("fact");
    out.u32(4);
    // In RF64 the frame count is the ds64 chunk's; this one says "see there".
    out.u32(rf64 ? 0xFFFFFFFFU : static_cast<uint32_t>(frames));
  }
  out.tag("data");
  out.u32(rf64 ? 0xFFFFFFFFU : static_cast<uint32_t>(data));
  return out.take();
}

}  // namespace tonvale::cli
