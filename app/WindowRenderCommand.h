#pragma once

#include <string>
#include <vector>

namespace tonvale {

class ZEBPeriodicSignal;
class ZEBNoiseSignal;
class ZEBSweptSine;

// What the Render to File dialog asks for beyond the signals.
struct FileRenderRequest {
  std::string file;  // its extension gives the type: .wav, .flac, .aiff
  double seconds = 10.0;
  std::string format;  // float, pcm16, pcm24, pcm32; empty: the type's default
  int sampleRate = 48000;
};

// The tonvale render words (those after "render") that render the signals
// that are on, as the window has them set, to the request's file: every
// value in the command line's units, as the settings file keeps it (single
// precision), written as the shortest number that reads back as that, so
// the line is one a person can read and a script can keep. A signal that is
// off has no words; the fades are the Output menu's, which every generator
// has alike. Each generator is read on the main thread.
std::vector<std::string> windowRenderArguments(const ZEBPeriodicSignal& periodic,
                                               const ZEBNoiseSignal& noise,
                                               const ZEBSweptSine& sweep,
                                               const FileRenderRequest& request);

// "tonvale render WORDS" for a POSIX shell, each word quoted where the shell
// would read it otherwise.
std::string shellCommandLine(const std::vector<std::string>& renderWords);

}  // namespace tonvale
