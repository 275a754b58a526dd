/*
 * Runs the built tonvale binary as a child process and holds its exit status, its output streams
 * and its files to exact expectations. Most tests loop over a table: each case becomes an argument
 * list for runTonvale, and the CommandResult is compared with text spelt out in the case. Renders
 * that should write a file, and the refusals that must not, get a target in a ScratchFolder owned
 * by the test, so they share no files between tests. Only the low-rate test decodes audio; renders
 * meant to be equal are compared as raw bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/cli/CliRunner.h"

namespace tonvale::test {
namespace {

// Reads a whole file as raw bytes, so that two renders can be compared exactly. A file that cannot
// be opened gives an empty string, not an error; two failed reads would compare equal, so the
// renders have to be known to have succeeded before this is called.
std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Every refusal is one line, "tonvale: WHAT: what is wrong; what is accepted",
// with exit status 2 and nothing written. The lines are spelt out whole: they
// are the command line's interface as much as its options are.
TEST(CommandLine, RefusalsAreOneLineOfOurOwn) {
  struct Case {
    std::vector<std::string> arguments;  // "OUT" stands for a target in a scratch folder
    // What follows "tonvale: " on standard error, without the closing newline. OUT is replaced
    // here too, wherever it stands, so a line must not use those three capitals for anything but
    // the target.
    std::string line;
  };
  const std::vector<Case> cases = {
      {{"render", "OUT.wav", "--frames", "10", "--a", "sine", "--a-frq", "100"},
       "--a-frq: no such option; did you mean --a-freq?"},
      {{"render", "OUT.wav", "--frames", "10", "--a", "sine", "--xyzzy"},
       "--xyzzy: no such option; tonvale render --help lists the options"},
      {{"render", "OUT.wav", "--frames", "10", "--a-freq", "1", "--a-freq", "2"},
       "--a-freq: given twice; give each option once"},
      {{"render", "--frames", "10", "--a", "sine"},
       "render: no FILE given; tonvale render FILE [options], FILE being the target: a .wav, "
       ".flac or .aiff file by its extension, or - for standard output"},
      {{"render", "OUT.wav", "--frames", "10", "--a-freq"},
       "--a-freq: no value given; it takes HZ, as --a-freq HZ"},
      {{"render", "OUT.wav", "--frames", "10", "--a-freq="},
       "--a-freq: no value given; it takes HZ, as --a-freq HZ"},
      {{"render", "OUT.wav", "--frames", "10", "--sweep=yes"},
       "--sweep: takes no value; it is a switch, given alone as --sweep"},
      {{"render", "OUT.wav", "--frames", "10", "--seconds", "1"},
       "--frames: cannot go with --seconds; give one of the two"},
      {{"render", "OUT.wav", "--frames", "10", "--a", "sine", "--a-freq", "100", "200"},
       "200: unexpected argument; tonvale render takes one FILE (here OUT.wav) and one value per "
       "option"},
      {{"render", "-out.wav", "--frames", "10"},
       "-out.wav: no such option; a FILE whose name begins with - is given as ./-out.wav, or "
       "after -- (tonvale render -- -out.wav)"},
      {{"render", "OUT.wav", "--a", "sine"},
       "render: no length given; give it with --seconds S or --frames N"},
      {{"help"},
       "help: no such subcommand; the help is tonvale --help, and tonvale render --help for the "
       "options of render"},
      {{"rendr", "OUT.wav"},
       "rendr: no such subcommand; did you mean render? tonvale --help lists them"},
      {{"--a", "sine"},
       "--a: options follow the subcommand, as in tonvale render ... --a; see "
       "tonvale --help"},
      {{"--verison"}, "--verison: no such option; did you mean --version?"},
      // Hexadecimal, for real and whole numbers alike.
      {{"render", "OUT.wav", "--frames", "10", "--a", "sine", "--a-freq", "0x10"},
       "--a-freq: '0x10' is not accepted; a frequency is 0 Hz up to half the sample rate, written "
       "as 1000, 1k, 2.5k or 1kHz"},
      {{"render", "OUT.wav", "--frames", "0x10"},
       "--frames: '0x10' is not accepted; a whole number from 1 to 9223372036854775807"},
      {{"render", "OUT.wav", "--frames", "10", "--a", "sine", "--a-level", "0x10"},
       "--a-level: '0x10' is not accepted; a level is 0 to 1000 (percent of full scale: 50 or "
       "50%) or at most +20dB (dBFS: -20dB, -20dBFS)"},
      {{"render", "OUT.wav", "--frames", "10", "--rate", "44.1005k"},
       "--rate: '44.1005k' is not accepted; a rate is a whole number of Hz from 1000 to 768000, "
       "written as 48000, 44.1k or 96kHz"},
      // A value for a signal that is off is still read for its form.
      {{"render", "OUT.wav", "--frames", "10", "--a", "sine", "--b-freq", "1e3x"},
       "--b-freq: '1e3x' is not accepted; a frequency is 0 Hz up to half the sample rate, written "
       "as 1000, 1k, 2.5k or 1kHz"},
      {{"render", "OUT.wav", "--frames", "10", "--noise", "random", "--seed", "4294967296"},
       "--seed: '4294967296' is not accepted; a whole number from 0 to 4294967295"},
      // Lengths against what the target holds, values as a person writes them.
      {{"render", "OUT.flac", "--seconds", "1e10", "--a", "sine"},
       "--seconds: 10000000000 s is 480000000000000 frames; at 48000 Hz a FLAC file holds 1 frame "
       "(0.0000208333 s) to 68719476735 frames (1431660 s)"},
      {{"render", "OUT.wav", "--seconds", "0.00001", "--a", "sine"},
       "--seconds: 0.00001 s is less than 1 frame; at 48000 Hz a WAV file holds 1 frame "
       "(0.0000208333 s) to 1152921504606846847 frames (24019200000000 s)"},
      {{"render", "OUT.aiff", "--frames", "2000000000", "--a", "sine"},
       "--frames: 2000000000 is out of range; at 48000 Hz an AIFF file of float samples holds 1 "
       "frame (0.0000208333 s) to 536870783 frames (11184.8 s)"},
      {{"render", "OUT.flac", "--frames", "10", "--rate", "96001", "--a", "sine"},
       "--rate: 96001 Hz does not fit a FLAC file; FLAC takes up to 65535 Hz, and multiples of 10 "
       "up to 655350 Hz"},
      {{"render", "OUT.flac", "--frames", "10", "--rate", "655360", "--a", "sine"},
       "--rate: 655360 Hz does not fit a FLAC file; FLAC takes up to 65535 Hz, and multiples of "
       "10 up to 655350 Hz"},
      // A default the rate puts out of range is the default's fault, not the
      // user's; a value that was typed is the user's.
      {{"render", "OUT.wav", "--frames", "10", "--rate", "1500", "--b", "sine"},
       "--b-freq: its default, 1000 Hz, is out of range at 1500 Hz; give --b-freq up to 750 Hz "
       "(half the sample rate)"},
      {{"render", "OUT.wav", "--frames", "10", "--rate", "1k", "--a", "sine"},
       "--a-freq: its default, 1000 Hz, is out of range at 1000 Hz; give --a-freq up to 500 Hz "
       "(half the sample rate)"},
      {{"render", "OUT.wav", "--frames", "10", "--rate", "8000", "--sweep"},
       "--sweep-to: its default, 10000 Hz, is out of range at 8000 Hz; give --sweep-to up to "
       "4000 Hz (half the sample rate)"},
      {{"render", "OUT.wav", "--frames", "10", "--rate", "8000", "--sweep", "--sweep-to", "5k"},
       "--sweep-to: 5000 Hz is out of range at 8000 Hz; a frequency is 0 to 4000 Hz (half the "
       "sample rate)"},
      // A number past its limit names the limit.
      {{"play", "--seconds", "1e10", "--a", "sine"},
       "--seconds: 1e10 is more than 1000000000, the most it takes; a length is a number of "
       "seconds above 0, as 10, 0.5 or 3.6e3"},
      {{"render", "OUT.wav", "--frames", "10", "--a", "rect", "--a-duty", "0.5"},
       "--a-duty: 0.5 is less than 1, the least it takes; a duty cycle is 1 to 99 percent"},
      // An empty value is not the option left out.
      {{"play", "--device", "", "--seconds", "1", "--a", "sine"},
       "--device: the value is empty; it takes DEVICE, as --device DEVICE, or leave the option "
       "out for its default"},
      {{"render", "OUT.wav", "--frames", "10", "--format", ""},
       "--format: the value is empty; it takes FORMAT, as --format FORMAT, or leave the option "
       "out for its default"},
      // A value far too long to read is cut to its start and its length.
      {{"render", "OUT.wav", "--frames", "10", "--a-freq", std::string(100000, 'x')},
       "--a-freq: '" + std::string(40, 'x') +
           "... (100000 characters)' is not accepted; a frequency is 0 Hz up to half the sample "
           "rate, written as 1000, 1k, 2.5k or 1kHz"},
      {{"render", "OUT.wav", "--frames", "10", "--format", "\u00e9" + std::string(99, 'x')},
       "--format: '\u00e9" + std::string(39, 'x') +
           "... (100 characters)' is not accepted; one of float, pcm16, pcm24, pcm32"},
      {{"render", "OUT.wav", "--frames", "10", "--" + std::string(100000, 'x')},
       "--" + std::string(38, 'x') +
           "... (100002 characters): no such option; tonvale render --help lists the options"},
      {{"render", "OUT.wav", "--frames", "10", std::string(100000, 'x')},
       std::string(40, 'x') +
           "... (100000 characters): unexpected argument; tonvale render takes one FILE (here "
           "OUT.wav) and one value per option"},
      {{std::string(100000, 'x')},
       std::string(40, 'x') + "... (100000 characters): no such subcommand; tonvale --help "
                              "lists them"},
      // Sweeps that could only disappoint.
      {{"render", "OUT.wav", "--frames", "10", "--sweep", "--sweep-type", "log"},
       "--sweep-from: a logarithmic sweep from 0 Hz (the default bottom) would start at 1e-6 Hz "
       "and spend most of its time near DC; a log sweep starts above 0 Hz, typically --sweep-from "
       "20"},
      {{"render", "OUT.wav", "--frames", "10", "--sweep", "--sweep-type", "log", "--sweep-from",
        "440", "--sweep-to", "440"},
       "--sweep-to: a logarithmic sweep from 440 Hz to 440 Hz is silent; a log sweep takes two "
       "different frequencies (a lin sweep with equal ends is a steady tone)"},
      {{"render", "OUT.wav", "--frames", "10", "--sweep", "--sweep-type", "log", "--sweep-from",
        "1k", "--sweep-to", "0"},
       "--sweep-to: a logarithmic sweep to 0 Hz would spend most of its time near DC; a log sweep "
       "ends above 0 Hz, typically --sweep-to 20000"},
      // --type and standard output.
      {{"render", "OUT.wav", "--frames", "10", "--type", "flac"},
       "--type: flac disagrees with the name OUT.wav; a FILE takes the type of its extension, so "
       "leave --type out"},
      {{"render", "OUT.wav", "--frames", "10", "--type", "raw"},
       "--type: raw goes to - only; a FILE takes the type of its extension (.wav, .flac, .aiff)"},
      {{"render", "-", "--frames", "10", "--type", "aiff"},
       "--type: aiff does not go to standard output; on - the types are raw and wav"},
      {{"render", "-", "--frames", "10", "--type", "mp3"},
       "--type: 'mp3' is not accepted; one of raw, wav, flac, aiff"},
  };
  // One folder serves the whole table. As no case may write anything, it has to be still empty
  // after each of them; a file left behind fails its own case and those after it.
  ScratchFolder folder;
  for (const Case& c : cases) {
    std::vector<std::string> arguments;
    for (std::string argument : c.arguments) {
      // Only the first OUT in an argument is replaced, which is enough for a target name: OUT.wav
      // becomes out.wav inside the folder and keeps the extension that decides the file type.
      const size_t out = argument.find("OUT");
      if (out != std::string::npos) argument.replace(out, 3, (folder / "out").string());
      arguments.push_back(argument);
    }
    std::string line = c.line;
    // The search starts again from the front after each replacement and ends when no OUT is left.
    // The inserted name therefore has to be free of OUT itself: it ends in a lower-case out, and
    // the folder's path must not contain the capitals either.
    for (size_t out = line.find("OUT"); out != std::string::npos; out = line.find("OUT")) {
      line.replace(out, 3, (folder / "out").string());
    }
    const CommandResult result = runTonvale(arguments);
    EXPECT_EQ(result.status, 2) << line.substr(0, 200);
    EXPECT_EQ(result.err, "tonvale: " + line + "\n");
    // For the cases whose target is - this stream is the target itself: a refused render must not
    // have sent a single byte down it.
    EXPECT_TRUE(result.out.empty()) << line.substr(0, 200);
    // Checks the disk as well as the messages: neither the target nor a temporary beside it may
    // remain.
    EXPECT_TRUE(folder.entries().empty()) << line.substr(0, 200);
  }
}

// The nearest option is offered for a slip of one or two letters, a swapped
// pair, a single dash or a cut-short name, and nothing far off is offered.
TEST(CommandLine, OffersTheNearestOption) {
  // The first name is typed, the second must be offered. --a-frq lacks one letter, --sweep-form
  // and --quite have two neighbours swapped, and -a-freq lacks a dash. --sweep-dir is six letters
  // short of --sweep-direction, too many for a slip, and passes only as a cut-short name.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"--a-frq", "--a-freq"},
      {"--sweep-form", "--sweep-from"},
      {"--frame", "--frames"},
      {"-a-freq", "--a-freq"},
      {"--sweep-dir", "--sweep-direction"},
      {"--noise-lvel", "--noise-level"},
      {"--quite", "--quiet"},
      {"--psrand-lenght", "--psrand-length"},
  };
  for (const auto& [typed, offered] : cases) {
    // The 1 after the typed name serves as its value where it takes one. For --quite, meant as a
    // switch, it is a stray argument, yet the line must still be about the unknown name.
    const CommandResult result = runTonvale({"render", "x.wav", "--frames", "1", typed, "1"});
    EXPECT_EQ(result.status, 2);
    std::string expected = "tonvale: " + typed;
    expected += ": no such option; did you mean " + offered;
    EXPECT_EQ(result.err, expected += "?\n");
  }
  // Just the absence of a hint is checked here; the full wording for a name with no near match is
  // in the refusal table under --xyzzy.
  const CommandResult far = runTonvale({"render", "x.wav", "--frames", "1", "--colour", "red"});
  EXPECT_EQ(far.err.find("did you mean"), std::string::npos) << far.err;
}

// A warning is one line, and the render goes on; --quiet silences them with
// the summary and the levels, while errors still show.
TEST(CommandLine, WarnsOfOptionsForASignalThatIsOff) {
  // The arguments are added to a render of 10 frames that succeeds without them. The warnings
  // leave out the "tonvale: " prefix and stand in the order in which they must be printed.
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> warnings;
  };
  const std::string silent =
      "no signal is on, so the output is silence; switch one on with --a WAVE, --b WAVE, "
      "--noise KIND or --sweep";
  // The printed order is not the typed one: --b-phase before --b-level is reported as --b-level,
  // --b-phase, and --seed before --psrand-length gives the --psrand-length warning first. Options
  // of one signal share a line, with "these options change" in place of "this option changes".
  const std::vector<Case> cases = {
      {{"--a-freq", "440"},
       {"--a-freq: signal A is off, so this option changes nothing; --a WAVE switches it on",
        silent}},
      {{}, {silent}},
      {{"--a", "sine", "--b-phase", "90", "--b-level", "20"},
       {"--b-level, --b-phase: signal B is off, so these options change nothing; --b WAVE "
        "switches it on"}},
      {{"--noise", "mls", "--seed", "5", "--psrand-length", "240"},
       {"--psrand-length: the pseudo-random noise is off, so this option changes nothing; --noise "
        "psrand switches it on",
        "--seed: the random noise is off, so this option changes nothing; --noise random switches "
        "it on"}},
      {{"--a", "saw", "--sweep-to", "1k", "--sweep-once"},
       {"--sweep-to, --sweep-once: the sweep is off, so these options change nothing; --sweep "
        "switches it on"}},
  };
  ScratchFolder folder;
  // The runs share this one target, so each render after the first also has to replace an existing
  // file without complaint.
  const std::string path = (folder / "w.wav").string();
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"render", path, "--frames", "10"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    std::string expected;
    for (const std::string& warning : c.warnings) expected += "tonvale: " + warning + "\n";
    expected += "tonvale: wrote " + path + ": 10 frames at 48000 Hz, float\n";
    const CommandResult result = runTonvale(arguments);
    EXPECT_EQ(result.status, 0);
    // Then the closing line of levels, whose figures RenderLevelsTest checks.
    EXPECT_EQ(result.err.substr(0, expected.size()), expected);
    // The start is clamped because substr throws when it lies past the end. With output shorter
    // than expected this gives an empty string, and the checks fail with a message instead of an
    // exception.
    const std::string levels = result.err.substr(std::min(expected.size(), result.err.size()));
    EXPECT_TRUE(levels.starts_with("tonvale: levels: ") && lineCount(levels) == 1) << result.err;
    // The same command runs again with one more option, so an empty standard error shows that
    // --quiet took away the warnings, the summary and the levels together.
    arguments.emplace_back("--quiet");
    const CommandResult quiet = runTonvale(arguments);
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
  }
  // 30k is above 24000 Hz, half the default rate of 48000 Hz, so the render is refused; -q must
  // not swallow the reason.
  const CommandResult quietError =
      runTonvale({"render", path, "--frames", "10", "-q", "--a", "sine", "--a-freq", "30k"});
  EXPECT_EQ(quietError.status, 2);
  EXPECT_EQ(lineCount(quietError.err), 1u) << quietError.err;
  // One frame is the case where the summary must say frame and not frames. The levels are -inf
  // because a peak of 0 has no finite value in decibels.
  const CommandResult singular = runTonvale({"render", path, "--frames", "1", "--a", "sine"});
  // The sine's first frame is 0: silence, as its levels say.
  EXPECT_EQ(singular.err, "tonvale: wrote " + path +
                              ": 1 frame at 48000 Hz, float\ntonvale: levels: channel 1 peak -inf "
                              "dBFS, RMS -inf dBFS; channel 2 peak -inf dBFS, RMS -inf dBFS\n");
}

// A level, a frequency and a rate as people write them give exactly the file
// of the plain number.
TEST(CommandLine, ValuesAsPeopleWriteThem) {
  // Each list is one option and its value, and written[1] serves as the label of a failure, so
  // both parts must be there.
  struct Case {
    std::vector<std::string> written;
    std::vector<std::string> plain;
  };
  const std::vector<Case> cases = {
      {{"--a-freq", "1k"}, {"--a-freq", "1000"}},
      {{"--a-freq", "2.5kHz"}, {"--a-freq", "2500"}},
      {{"--a-freq", "1.001K"}, {"--a-freq", "1001"}},
      {{"--a-freq", "440hz"}, {"--a-freq", "440"}},
      {{"--a-level", "50%"}, {"--a-level", "50"}},
      {{"--a-level", "-20dB"}, {"--a-level", "-20dBFS"}},
      {{"--a-level", "-20db"}, {"--a-level", "-20DBFS"}},
      {{"--rate", "44.1k"}, {"--rate", "44100"}},
      {{"--rate", "96kHz"}, {"--rate", "96000"}},
  };
  ScratchFolder folder;
  for (const Case& c : cases) {
    // Looping over pointers lets the address tell the two lists apart: the plain form goes to
    // p.wav, the written one to w.wav.
    for (const auto* arguments : {&c.written, &c.plain}) {
      std::vector<std::string> command{
          "render",   (folder / (arguments == &c.plain ? "p.wav" : "w.wav")).string(),
          "--frames", "500",
          "--a",      "sine"};
      command.insert(command.end(), arguments->begin(), arguments->end());
      const CommandResult result = runTonvale(command);
      // An ASSERT, because both names are used again by each case: after a failed render the
      // comparison below could read the file of the case before.
      ASSERT_EQ(result.status, 0) << c.written[1] << ": " << result.err;
    }
    // The bytes include the WAV header, so a --rate read wrongly shows there even where the
    // samples alone might agree.
    EXPECT_EQ(fileBytes(folder / "w.wav"), fileBytes(folder / "p.wav")) << c.written[1];
  }
  // Still strictly read: nothing else is taken.
  for (const std::string level : {"1 0", "50 %", "-20 dB", "--20dB", "20dBdB", "%"}) {
    // No shell splits the arguments, so "1 0" and "50 %" arrive whole, with the space inside.
    const CommandResult result =
        runTonvale({"render", (folder / "x.wav").string(), "--frames", "1", "--a-level", level});
    EXPECT_EQ(result.status, 2) << level;
  }
}

// At rates of 1000 to 1999 Hz, A alone renders: B's unused default of 1000 Hz
// is above half the rate, and B is off.
TEST(CommandLine, LowRateRenderWithAAlone) {
  ScratchFolder folder;
  const auto path = folder / "low.wav";
  // Half of 1500 Hz is 750 Hz, and A's own 100 Hz lies below that. Pan -100 puts its full level on
  // the first channel, the one read below, so the expected sine is not scaled down.
  const CommandResult result =
      runTonvale({"render", path.string(), "--frames", "10", "--rate", "1500", "--a", "sine",
                  "--a-freq", "100", "--a-level", "100", "--a-pan", "-100"});
  ASSERT_EQ(result.status, 0) << result.err;
  const AudioFile file = readAudioFile(path);
  EXPECT_EQ(file.sampleRate, 1500);
  // 10 frames of 2 interleaved channels. It is an ASSERT because samples[6], the first channel of
  // frame 3, is read next: 3 * 100 / 1500 = 0.2 of a cycle.
  ASSERT_EQ(file.samples.size(), 20u);
  // Frame 3 of a 100 Hz sine at 1500 Hz: sin(2 pi 0.2), within the 8.24
  // truncation and the accumulated phase of three steps.
  EXPECT_NEAR(file.samples[6], 0.9510565162951535, 2.0 / 16777216.0);
}

// Has to stand in the help word for word, commas and spaces included, and unbroken by a line wrap.
// A change to the lengths the help lists has to be made here too.
constexpr const char* kPsRandLengths =
    "240, 256, 400, 480, 500, 512, 800, 960, 1000, 1024, 2000, 2048, 2400, 4000, 4096, 4800, "
    "8000, 8192, 9600, 16384, 24000, 32768, 48000";

TEST(CommandLine, VersionAndHelp) {
  for (const std::string flag : {"--version", "-V"}) {
    const CommandResult version = runTonvale({flag});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("tonvale ") + TONVALE_VERSION + "\n");
    EXPECT_EQ(version.err, "");
  }
  const CommandResult top = runTonvale({"--help"});
  EXPECT_EQ(top.status, 0);
  // 130, 143 and 129 are 128 plus the number of the signal: SIGINT is 2, SIGTERM 15 and SIGHUP 1.
  for (const std::string mention : {"tonvale render", "--version", "Exit status", "130", "143",
                                    "129", "tonvale SUBCOMMAND --help"}) {
    EXPECT_NE(top.out.find(mention), std::string::npos) << mention;
  }
  const CommandResult render = runTonvale({"render", "--help"});
  EXPECT_EQ(render.status, 0);
  EXPECT_EQ(render.err, "");
  // Each entry is looked for on its own, so the help may be rearranged as long as these phrases
  // stay whole on one line.
  const std::vector<std::string> mentions = {
      // units
      "--a-freq HZ", "--a-level LEVEL", "--seconds SECONDS", "--frames FRAMES", "--b-phase DEGREES",
      "--rate HZ",
      // defaults and choices
      "(default 1000)", "(default 48000)", "sine, rect, triangle or saw", "random, mls or psrand",
      kPsRandLengths, "up, down, up-down or down-up", "lin or log",
      // the length, the raw layout, the exit statuses
      "A render needs its length: --seconds or --frames", "little-endian", "interleaved stereo",
      "--type wav", "Exit status: 0 done", "130 by SIGINT"};
  for (const std::string& mention : mentions) {
    EXPECT_NE(render.out.find(mention), std::string::npos) << mention;
  }
  // The help wins over any mistake beside it.
  EXPECT_EQ(runTonvale({"render", "--a-frq", "--help"}).status, 0);
}

}  // namespace
}  // namespace tonvale::test
