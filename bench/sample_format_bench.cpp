// The conversion of 8.24 samples to what files and raw streams carry, in
// nanoseconds per sample: the plain per-sample rule (as the writer converted
// before) beside the block conversions on the x86-64 baseline and on AVX2.
// One block is a render block: 4096 stereo frames.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/SampleFormatConversion.h"
#include "bench/NanosecondsPer.h"

namespace {

using tonvale::SampleEncoding;
using tonvale::VectorPath;

constexpr std::size_t kSamples = 2 * 4096;
constexpr int kPlain = -1;  // path argument: the per-sample rule

// A sine at level 1.0, so the peaks of the PCM widths clip now and then.
std::vector<int32_t> testBlock() {
  std::vector<int32_t> samples(kSamples);
  for (std::size_t i = 0; i < kSamples; ++i) {
    samples[i] = static_cast<int32_t>(16777216.0 * std::sin(0.0131 * static_cast<double>(i / 2)));
  }
  return samples;
}

void setCounters(benchmark::State& state) {
  tonvale::bench::reportNanosecondsPer(state, "ns_per_sample", static_cast<int64_t>(kSamples));
}

// The writer's loops before the block conversions.
uint64_t plainLittleEndian(SampleEncoding encoding, const int32_t* samples, std::size_t count,
                           unsigned char* out) {
  const int bits = tonvale::bitsPerSample(encoding);
  uint64_t clipped = 0;
  for (std::size_t i = 0; i < count; ++i) {
    uint32_t word = 0;
    if (encoding == SampleEncoding::kFloat) {
      clipped += tonvale::isBeyondFullScale(samples[i]) ? 1 : 0;
      const float value = tonvale::floatFromSample(samples[i]);
      std::memcpy(&word, &value, 4);
    } else {
      bool beyond = false;
      word = static_cast<uint32_t>(tonvale::pcmFromSample(samples[i], bits, beyond)) >> (32 - bits);
      clipped += beyond ? 1 : 0;
    }
    for (int b = 0; b < bits / 8; ++b) *out++ = static_cast<unsigned char>(word >> (8 * b));
  }
  return clipped;
}

// args: encoding, path (-1 plain, 0 baseline, 1 AVX2)
void BM_RawBytes(benchmark::State& state) {
  const auto encoding = static_cast<SampleEncoding>(state.range(0));
  const auto path = static_cast<int>(state.range(1));
  if (path == 1 && !tonvale::isAvailable(VectorPath::kAvx2)) {
    state.SkipWithError("no AVX2 on this processor");
    return;
  }
  const std::vector<int32_t> samples = testBlock();
  std::vector<unsigned char> bytes(kSamples * 4);
  for (auto _ : state) {
    const uint64_t clipped =
        path == kPlain ? plainLittleEndian(encoding, samples.data(), kSamples, bytes.data())
                       : tonvale::convertToLittleEndian(static_cast<VectorPath>(path), encoding,
                                                        samples.data(), kSamples, bytes.data());
    benchmark::DoNotOptimize(clipped);
    benchmark::DoNotOptimize(bytes.data());
    benchmark::ClobberMemory();
  }
  setCounters(state);
}

// What files take: floats, or PCM left-justified in 32 bits. args as above.
void BM_FileSamples(benchmark::State& state) {
  const auto encoding = static_cast<SampleEncoding>(state.range(0));
  const auto path = static_cast<int>(state.range(1));
  if (path == 1 && !tonvale::isAvailable(VectorPath::kAvx2)) {
    state.SkipWithError("no AVX2 on this processor");
    return;
  }
  const std::vector<int32_t> samples = testBlock();
  std::vector<float> floats(kSamples);
  std::vector<int32_t> words(kSamples);
  const int bits = tonvale::bitsPerSample(encoding);
  for (auto _ : state) {
    uint64_t clipped = 0;
    if (path == kPlain) {
      for (std::size_t i = 0; i < kSamples; ++i) {
        if (encoding == SampleEncoding::kFloat) {
          clipped += tonvale::isBeyondFullScale(samples[i]) ? 1 : 0;
          floats[i] = tonvale::floatFromSample(samples[i]);
        } else {
          bool beyond = false;
          words[i] = tonvale::pcmFromSample(samples[i], bits, beyond);
          clipped += beyond ? 1 : 0;
        }
      }
    } else if (encoding == SampleEncoding::kFloat) {
      clipped = tonvale::convertToFloat(static_cast<VectorPath>(path), samples.data(), kSamples,
                                        floats.data());
    } else {
      clipped = tonvale::convertToLeftJustifiedPcm(static_cast<VectorPath>(path), encoding,
                                                   samples.data(), kSamples, words.data());
    }
    benchmark::DoNotOptimize(clipped);
    benchmark::DoNotOptimize(floats.data());
    benchmark::DoNotOptimize(words.data());
    benchmark::ClobberMemory();
  }
  setCounters(state);
}

// A sound card's floats, held at full scale. arg: path (0 baseline, 1 AVX2)
void BM_DeviceFloats(benchmark::State& state) {
  const auto path = static_cast<VectorPath>(state.range(0));
  if (!tonvale::isAvailable(path)) {
    state.SkipWithError("no AVX2 on this processor");
    return;
  }
  const std::vector<int32_t> samples = testBlock();
  std::vector<float> floats(kSamples);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        tonvale::convertToSaturatedFloat(path, samples.data(), kSamples, floats.data()));
    benchmark::DoNotOptimize(floats.data());
    benchmark::ClobberMemory();
  }
  setCounters(state);
}

const std::vector<int64_t> kEncodings = {
    static_cast<int64_t>(SampleEncoding::kFloat), static_cast<int64_t>(SampleEncoding::kPcm16),
    static_cast<int64_t>(SampleEncoding::kPcm24), static_cast<int64_t>(SampleEncoding::kPcm32)};

}  // namespace

// encoding: 0 float, 1 pcm16, 2 pcm24, 3 pcm32
BENCHMARK(BM_RawBytes)->ArgNames({"encoding", "path"})->ArgsProduct({kEncodings, {kPlain, 0, 1}});
BENCHMARK(BM_DeviceFloats)->ArgName("path")->Arg(0)->Arg(1);
BENCHMARK(BM_FileSamples)
    ->ArgNames({"encoding", "path"})
    ->ArgsProduct({kEncodings, {kPlain, 0, 1}});
