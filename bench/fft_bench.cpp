// Our mixed-radix FFT per offered pseudo-random sequence length, beside FFTW's
// single-precision transform of the same length planned with FFTW_ESTIMATE (the
// yardstick only: the product never links FFTW). Times are per transform.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "dsp/ZEBMixedRadixFFT.h"

#ifdef TONVALE_HAVE_FFTW
#include <fftw3.h>
#endif

namespace {

// The 23 lengths the noise screen offers.
void offeredLengths(benchmark::internal::Benchmark* bench) {
  for (int64_t n : {240,  256,  400,  480,  500,  512,  800,  960,   1000,  1024,  2000, 2048,
                    2400, 4000, 4096, 4800, 8000, 8192, 9600, 16384, 24000, 32768, 48000}) {
    bench->Arg(n);
  }
  bench->Unit(benchmark::kNanosecond);
}

std::vector<float> randomValues(int32_t n, uint32_t seed) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<float> draw(-1.0f, 1.0f);
  std::vector<float> values(n);
  for (float& v : values) v = draw(engine);
  return values;
}

void BM_MixedRadixFFT(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  const std::vector<float> re = randomValues(n, 1), im = randomValues(n, 2);
  std::vector<float> outRe(n), outIm(n);
  tonvale::ZEBMixedRadixFFT fft;
  if (!fft.ZEBMXRFFTSetup(n)) {
    state.SkipWithError("length refused");
    return;
  }
  for (auto _ : state) {
    fft.ZEBMXRFFT(re.data(), im.data(), outRe.data(), outIm.data());
    benchmark::DoNotOptimize(outRe.data());
    benchmark::DoNotOptimize(outIm.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MixedRadixFFT)->Apply(offeredLengths);

// The one-call form also builds its trigonometry (one cosine and sine per stage).
void BM_MixedRadixFFTOneCall(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  const std::vector<float> re = randomValues(n, 1), im = randomValues(n, 2);
  std::vector<float> outRe(n), outIm(n);
  tonvale::ZEBMixedRadixFFT fft;
  for (auto _ : state) {
    benchmark::DoNotOptimize(fft.ZEBMXRFFT(n, re.data(), im.data(), outRe.data(), outIm.data()));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MixedRadixFFTOneCall)->Arg(8000)->Arg(48000)->Unit(benchmark::kNanosecond);

#ifdef TONVALE_HAVE_FFTW
void BM_FFTWEstimate(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  auto* in = fftwf_alloc_complex(static_cast<size_t>(n));
  auto* out = fftwf_alloc_complex(static_cast<size_t>(n));
  // Planning with FFTW_ESTIMATE leaves the arrays alone; fill them after.
  fftwf_plan plan = fftwf_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_ESTIMATE);
  const std::vector<float> re = randomValues(n, 1), im = randomValues(n, 2);
  for (int32_t i = 0; i < n; ++i) {
    in[i][0] = re[i];
    in[i][1] = im[i];
  }
  for (auto _ : state) {
    fftwf_execute(plan);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  fftwf_destroy_plan(plan);
  fftwf_free(in);
  fftwf_free(out);
}
BENCHMARK(BM_FFTWEstimate)->Apply(offeredLengths);
#endif

}  // namespace
