#pragma once

#include <cstdint>
#include <vector>

#include "cli/AudioFileWriter.h"

namespace tonvale::cli {

// The header of a stereo WAV file whose length is known before its first
// sample, so it is written once and never revisited (a pipe takes it as well as
// a file). Within the 4 GiB that a RIFF size can count it is a plain WAV:
// WAVE_FORMAT_PCM, or for float WAVE_FORMAT_IEEE_FLOAT with the fmt chunk's
// extension size and a fact chunk, as readers expect of a format that is not
// PCM. Past that it is RF64, whose ds64 chunk carries the 64-bit sizes.
std::vector<unsigned char> wavHeader(SampleFormat format, int sampleRate, int64_t frames);
// The same in the container given: plain RIFF (which must fit) or RF64.
std::vector<unsigned char> wavHeader(SampleFormat format, int sampleRate, int64_t frames,
                                     bool rf64);

// Whether `frames` frames need RF64.
bool wavNeedsRF64(SampleFormat format, int64_t frames);

}  // namespace tonvale::cli
