#pragma once

#include <cstdint>

// The butterflies of the mixed-radix FFT: each is the forward DFT of its r
// points in place, Z[k] = sum z[b] e^(-2 pi i k b / r). They are templates on the
// value type V, a float or a vector of floats: the transform runs several
// butterflies side by side in the lanes of a vector, each lane doing exactly
// the single-precision operations of one butterfly, in the same order.
namespace tonvale::mixed_radix {

// Butterfly constants, the single-precision roundings of (u = 2 pi / 5):
inline constexpr float c3_1 = -1.5f;                   // cos(2 pi / 3) - 1
inline constexpr float c3_2 = 0.866025403784438647f;   // sin(2 pi / 3)
inline constexpr float c5_1 = -1.25f;                  // (cos u + cos 2u) / 2 - 1
inline constexpr float c5_2 = 0.559016994374947424f;   // (cos u - cos 2u) / 2
inline constexpr float c5_3 = -0.951056516295153572f;  // -sin u
inline constexpr float c5_4 = -1.538841768587626702f;  // -(sin u + sin 2u)
inline constexpr float c5_5 = 0.363271264002680443f;   // sin u - sin 2u
inline constexpr float c8 = 0.707106781186547524f;     // 1 / sqrt(2)

template <class V>
inline void fft_2(V* re, V* im) noexcept {
  const V r0 = re[0], i0 = im[0];
  re[0] = r0 + re[1];
  im[0] = i0 + im[1];
  re[1] = r0 - re[1];
  im[1] = i0 - im[1];
}

template <class V>
inline void fft_3(V* re, V* im) noexcept {
  const V tRe = re[1] + re[2], tIm = im[1] + im[2];
  const V z0Re = re[0] + tRe, z0Im = im[0] + tIm;
  const V s1Re = z0Re + c3_1 * tRe, s1Im = z0Im + c3_1 * tIm;
  const V m2Re = c3_2 * (im[1] - im[2]), m2Im = c3_2 * (re[2] - re[1]);
  re[0] = z0Re;
  im[0] = z0Im;
  re[1] = s1Re + m2Re;
  im[1] = s1Im + m2Im;
  re[2] = s1Re - m2Re;
  im[2] = s1Im - m2Im;
}

template <class V>
inline void fft_4(V* re, V* im) noexcept {
  const V t1Re = re[0] + re[2], t1Im = im[0] + im[2];
  const V t2Re = re[1] + re[3], t2Im = im[1] + im[3];
  const V m2Re = re[0] - re[2], m2Im = im[0] - im[2];
  const V m3Re = im[1] - im[3], m3Im = re[3] - re[1];
  re[0] = t1Re + t2Re;
  im[0] = t1Im + t2Im;
  re[2] = t1Re - t2Re;
  im[2] = t1Im - t2Im;
  re[1] = m2Re + m3Re;
  im[1] = m2Im + m3Im;
  re[3] = m2Re - m3Re;
  im[3] = m2Im - m3Im;
}

template <class V>
inline void fft_5(V* re, V* im) noexcept {
  const V t1Re = re[1] + re[4], t1Im = im[1] + im[4];
  const V t2Re = re[2] + re[3], t2Im = im[2] + im[3];
  const V t3Re = re[1] - re[4], t3Im = im[1] - im[4];
  const V t4Re = re[3] - re[2], t4Im = im[3] - im[2];
  const V t5Re = t1Re + t2Re, t5Im = t1Im + t2Im;
  const V z0Re = re[0] + t5Re, z0Im = im[0] + t5Im;
  const V m1Re = c5_1 * t5Re, m1Im = c5_1 * t5Im;
  const V m2Re = c5_2 * (t1Re - t2Re), m2Im = c5_2 * (t1Im - t2Im);
  const V m3Re = c5_3 * -(t3Im + t4Im), m3Im = c5_3 * (t3Re + t4Re);
  const V m4Re = c5_4 * -t4Im, m4Im = c5_4 * t4Re;
  const V m5Re = c5_5 * -t3Im, m5Im = c5_5 * t3Re;
  const V s1Re = z0Re + m1Re, s1Im = z0Im + m1Im;
  const V s2Re = s1Re + m2Re, s2Im = s1Im + m2Im;
  const V s4Re = s1Re - m2Re, s4Im = s1Im - m2Im;
  const V s3Re = m3Re - m4Re, s3Im = m3Im - m4Im;
  const V s5Re = m3Re + m5Re, s5Im = m3Im + m5Im;
  re[0] = z0Re;
  im[0] = z0Im;
  re[1] = s2Re + s3Re;
  im[1] = s2Im + s3Im;
  re[2] = s4Re + s5Re;
  im[2] = s4Im + s5Im;
  re[3] = s4Re - s5Re;
  im[3] = s4Im - s5Im;
  re[4] = s2Re - s3Re;
  im[4] = s2Im - s3Im;
}

// Radix 4 on the even and on the odd points, joined by W^k, W = c8 (1 - i).
template <class V>
inline void fft_8(V* re, V* im) noexcept {
  V aRe[4] = {re[0], re[2], re[4], re[6]}, aIm[4] = {im[0], im[2], im[4], im[6]};
  V bRe[4] = {re[1], re[3], re[5], re[7]}, bIm[4] = {im[1], im[3], im[5], im[7]};
  fft_4(aRe, aIm);
  fft_4(bRe, bIm);
  // W^0 B, W^1 B, W^2 B, W^3 B.
  const V wbRe[4] = {bRe[0], c8 * (bRe[1] + bIm[1]), bIm[2], c8 * (bIm[3] - bRe[3])};
  const V wbIm[4] = {bIm[0], c8 * (bIm[1] - bRe[1]), -bRe[2], -(c8 * (bIm[3] + bRe[3]))};
  for (int k = 0; k < 4; ++k) {
    re[k] = aRe[k] + wbRe[k];
    im[k] = aIm[k] + wbIm[k];
    re[k + 4] = aRe[k] - wbRe[k];
    im[k + 4] = aIm[k] - wbIm[k];
  }
}

// 2 * 5 without twiddles: the index maps of the two radix-5 halves make the
// cross terms vanish.
template <class V>
inline void fft_10(V* re, V* im) noexcept {
  V aRe[5] = {re[0], re[2], re[4], re[6], re[8]}, aIm[5] = {im[0], im[2], im[4], im[6], im[8]};
  V bRe[5] = {re[5], re[7], re[9], re[1], re[3]}, bIm[5] = {im[5], im[7], im[9], im[1], im[3]};
  fft_5(aRe, aIm);
  fft_5(bRe, bIm);
  // Output index of a[k] + b[k] and of a[k] - b[k].
  constexpr int kSum[5] = {0, 6, 2, 8, 4};
  constexpr int kDiff[5] = {5, 1, 7, 3, 9};
  for (int k = 0; k < 5; ++k) {
    re[kSum[k]] = aRe[k] + bRe[k];
    im[kSum[k]] = aIm[k] + bIm[k];
    re[kDiff[k]] = aRe[k] - bRe[k];
    im[kDiff[k]] = aIm[k] - bIm[k];
  }
}

// Any odd radix r (7 .. 37, or 1), from the sums (v) and differences (w) of the
// mirrored points z[j], z[r - j] and the trigonometric row of r. The v and w
// arrays hold (r + 1) / 2 values; the row e^(-2 pi i t / r) for t = 0 .. r-1.
template <class V>
inline void fft_odd(int32_t r, const float* trigRe, const float* trigIm, V* re, V* im, V* vRe,
                    V* vIm, V* wRe, V* wIm) noexcept {
  const int32_t h = (r + 1) / 2;
  for (int32_t j = 1; j < h; ++j) {
    vRe[j] = re[j] + re[r - j];
    vIm[j] = im[j] - im[r - j];
    wRe[j] = re[j] - re[r - j];
    wIm[j] = im[j] + im[r - j];
  }
  const V z0Re = re[0], z0Im = im[0];
  for (int32_t j = 1; j < h; ++j) {
    V upRe = z0Re, upIm = z0Im;  // Z[j]
    V dnRe = z0Re, dnIm = z0Im;  // Z[r - j]
    int32_t k = j;
    for (int32_t q = 1; q < h; ++q) {
      const float c = trigRe[k], s = trigIm[k];
      dnRe += c * vRe[q] + s * vIm[q];
      dnIm += c * wIm[q] - s * wRe[q];
      upRe += c * vRe[q] - s * vIm[q];
      upIm += c * wIm[q] + s * wRe[q];
      k += j;
      if (k >= r) k -= r;
    }
    re[j] = upRe;
    im[j] = upIm;
    re[r - j] = dnRe;
    im[r - j] = dnIm;
  }
  V sumRe = z0Re, sumIm = z0Im;
  for (int32_t j = 1; j < h; ++j) {
    sumRe += vRe[j];
    sumIm += wIm[j];
  }
  re[0] = sumRe;
  im[0] = sumIm;
}

}  // namespace tonvale::mixed_radix
