/*
 * Declares the render subcommand on the CLI11 app and carries out a parsed render. Parsing only
 * fills a RenderOptions; running builds a RenderJob from it, which settles the options and makes
 * the signals, then drives the job with a callback that draws progress and asks for a stop after
 * each block. The messages printed here go to standard error, because standard output may be
 * carrying the samples. A complete render exits with 0, even when samples were clipped; a stopped
 * one exits with the stop's own status.
 */
#include "cli/RenderCommand.h"

#include <unistd.h>

#include <cstdio>

#include "cli/AudioFileWriter.h"
#include "cli/Messages.h"
#include "cli/RenderJob.h"
#include "cli/RenderProgress.h"
#include "cli/StopRequest.h"
#include "cli/UsageError.h"
#include "cli/ValueParsing.h"

namespace tonvale::cli {
namespace {

const char* const kRenderFooter =
    "A render needs its length: --seconds or --frames.\n"
    "\n"
    "FILE - writes to standard output, never to a terminal. With --type raw (the\n"
    "default) it carries the samples alone: interleaved stereo (channel 1, then\n"
    "channel 2, frame by frame), little-endian, in the --format chosen: float is\n"
    "32-bit IEEE float with full scale at 1.0; pcm16, pcm24 and pcm32 are signed\n"
    "integers of 2, 3 and 4 bytes. With --type wav it carries a WAV stream whose\n"
    "header holds the length, for a reader such as aplay.\n"
    "\n"
    "A FILE that exists is replaced once the render is complete; the new file keeps\n"
    "its permission bits, and a symbolic link is written where it points.\n"
    "\n"
    "At the end, render gives each channel's peak and RMS level in dBFS, of the\n"
    "samples the file holds (its RMS as AES17 reads it: a sine that reaches full\n"
    "scale is 0 dBFS RMS); -q leaves them out.\n"
    "\n";

}  // namespace

// The options are bound by reference and written when `app` is parsed, so `options` must outlive
// the parse.
CLI::App* addRenderCommand(CLI::App& app, RenderOptions& options) {
  CLI::App* render = app.add_subcommand("render", "Write the signals to an audio file");
  render
      ->add_option("FILE", options.file,
                   "The target: a .wav, .flac or .aiff file by its extension, or - for "
                   "standard output")
      ->required()
      ->type_name("");
  addParsedOption(*render, "--rate", options.sampleRate, parseSampleRate, "HZ",
                  "Sample rate in Hz, 1000 to 768000, as 48000, 44.1k or 96kHz (default 48000)");
  // The rate and the file type may not have been read yet, so only the number itself is judged
  // here. A length that rounds to 0 frames or is more than the target holds is refused later, in
  // framesToRender.
  auto* seconds = addParsedOption(
      *render, "--seconds", options.seconds,
      [](const std::string& name, const std::string& text) {
        return parseNumber(name, text, 0.0, std::numeric_limits<double>::max(),
                           "a length is a number of seconds above 0, as 10, 0.5 or 3.6e3; it is "
                           "rounded to the nearest frame");
      },
      "SECONDS", "Length in seconds, rounded to the nearest frame (this or --frames is required)");
  auto* frames = addParsedOption(
      *render, "--frames", options.frames,
      [](const std::string& name, const std::string& text) {
        return parseInteger(name, text, 1, std::numeric_limits<int64_t>::max());
      },
      "FRAMES", "Length in frames (this or --seconds is required)");
  // Giving both lengths fails in the parser. Giving neither passes it, since neither option can be
  // marked required alone; RenderJob's constructor refuses that case.
  seconds->excludes(frames);
  frames->excludes(seconds);
  // The format and type stay plain text here, because the default and the permitted formats depend
  // on the file's type, which RenderJob works out.
  render
      ->add_option("--format", options.format,
                   "Sample format: float, pcm16, pcm24 or pcm32 (default float; pcm24 for FLAC, "
                   "which holds pcm16 and pcm24)")
      ->type_name("FORMAT");
  render
      ->add_option("--type", options.type,
                   "On -: raw (default) or wav; with a FILE, the type of its extension")
      ->type_name("TYPE");
  addQuietOption(*render, options.quiet);
  addAllSignalOptions(*render, options.signals);
  render->footer(std::string(kRenderFooter) + kExitStatusHelp);
  return render;
}

int runRender(const RenderOptions& options, const CLI::App& command) {
  // Options that do not fit together throw here, before any warning is printed. The target is not
  // opened until run.
  RenderJob job(options);
  // The job checks only that standard output is open; refusing a terminal is left to this command.
  if (job.toStandardOutput() && isatty(STDOUT_FILENO) == 1) {
    throw UsageError(
        "-: standard output is a terminal, which takes no samples; redirect it (> tone.raw), "
        "pipe it (--type wav | aplay), or name a FILE");
  }
  printWarnings(signalWarnings(command, options.signals), options.quiet);

  // Before the device, in case it starts a thread of its own.
  watchForStopRequest();
  const AudioFileOutput& output = job.output();
  // Measuring costs a pass over each block, so it is switched on only when the closing line will
  // be printed, and before run.
  job.setMeasuresLevels(!options.quiet);
  // The length comes from the job, since options.frames is still -1 when --seconds was given:
  // --seconds 0.5 at 48000 Hz is 24000 frames here.
  RenderProgress progress(output.frames, options.sampleRate, !options.quiet);
  StopPolling stopPolling;
  // Called with 0 before the first block, then after each block; the last call comes before the
  // file is committed, so an answer of false still discards it.
  const bool complete = job.run([&](int64_t done) {
    progress.update(done);
    // Before each block, a look every few milliseconds; at the end, a stop
    // that has come leaves nothing written.
    return done < output.frames ? !stopPolling.stopRequested() : !stopRequested();
  });
  // The progress line has to go before any message below, on the stopped path too; the destructor
  // would clear it only after they were printed.
  progress.finish();
  if (!complete) {
    // Samples already sent down a stream cannot be taken back, so their count is told; a file is
    // simply not put in place.
    if (job.toStandardOutput()) {
      std::fprintf(stderr, "tonvale: render stopped by %s; %s went to standard output\n",
                   stopSignalName().c_str(), countOf(job.framesWritten(), "frame").c_str());
    } else {
      std::fprintf(stderr, "tonvale: render stopped by %s; %s was not written\n",
                   stopSignalName().c_str(), options.file.c_str());
    }
    return stopExitStatus();
  }
  // Said even with --quiet, since it concerns the samples themselves. A float file keeps values
  // beyond full scale, while the integer formats cut them off.
  if (job.clippedSamples() > 0) {
    std::fprintf(stderr, "tonvale: %s went beyond full scale%s\n",
                 countOf(static_cast<int64_t>(job.clippedSamples()), "sample").c_str(),
                 output.format == SampleFormat::Float ? " (kept in the float file)" : " (clipped)");
  }
  if (!job.toStandardOutput() && !options.quiet) {
    std::fprintf(stderr, "tonvale: wrote %s: %s at %d Hz, %s\n", options.file.c_str(),
                 countOf(output.frames, "frame").c_str(), options.sampleRate,
                 sampleFormatName(output.format));
  }
  // Unlike the line above, this one is also printed when the samples went to standard output.
  if (!options.quiet) std::fprintf(stderr, "tonvale: %s\n", job.levels().summary().c_str());
  return 0;
}

}  // namespace tonvale::cli
