#pragma once

#include <array>
#include <cstdint>

namespace tonvale {

// The pseudo-random sequence lengths offered to the user: all even, with no
// prime factor above 5, so the transform accepts every one of them.
inline constexpr std::array<int32_t, 23> kPsRandLengths = {
    240,  256,  400,  480,  500,  512,  800,  960,   1000,  1024,  2000, 2048,
    2400, 4000, 4096, 4800, 8000, 8192, 9600, 16384, 24000, 32768, 48000};

// The length a new noise generator builds.
inline constexpr int32_t kDefaultPsRandLength = 8000;

}  // namespace tonvale
