// The command line on any arguments, one per line of the input: its checks of
// form, the parser and every check made before a render or a play begins
// either accept the arguments or refuse them with a usage error (exit status
// 2), never anything else; and the signals an accepted command line sets up
// render without fault. Nothing is written and no output is opened: the
// render and the play themselves are not run.
#include <CLI/App.hpp>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/ArgumentCheck.h"
#include "cli/AudioFileWriter.h"
#include "cli/DevicesCommand.h"
#include "cli/PlayCommand.h"
#include "cli/RenderCommand.h"
#include "cli/SignalRig.h"
#include "cli/UsageError.h"

namespace {

using namespace tonvale::cli;

constexpr size_t kMostArguments = 64;
constexpr int32_t kFrames = 256;

std::vector<std::string> argumentsOf(const uint8_t* data, size_t size) {
  std::vector<std::string> arguments{"tonvale"};
  std::string current;
  for (size_t i = 0; i < size && arguments.size() < kMostArguments; ++i) {
    if (data[i] == '\n') {
      arguments.push_back(current);
      current.clear();
    } else {
      current.push_back(static_cast<char>(data[i]));
    }
  }
  if (!current.empty()) arguments.push_back(current);
  return arguments;
}

// The signals set up as the command would, then a few blocks of them.
void renderSignals(const CLI::App& command, const SignalOptions& signals, int sampleRate) {
  (void)signalWarnings(command, signals);
  SignalRig rig(signals, sampleRate);
  std::vector<int32_t> channel1(kFrames);
  std::vector<int32_t> channel2(kFrames);
  for (int block = 0; block < 4; ++block) {
    rig.fillBufferChannel1(channel1.data(), channel2.data(), kFrames, 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> arguments = argumentsOf(data, size);
  if (arguments.size() < 2) return 0;
  std::vector<char*> argv;
  argv.reserve(arguments.size());
  for (std::string& argument : arguments) argv.push_back(argument.data());

  // As the command line sets itself up.
  CLI::App app("Tonvale", "tonvale");
  app.require_subcommand(1);
  RenderOptions render;
  CLI::App* renderCommand = addRenderCommand(app, render);
  PlayOptions play;
  CLI::App* playCommand = addPlayCommand(app, play);
  addDevicesCommand(app);
  try {
    CLI::App* command = nullptr;
    for (CLI::App* candidate : app.get_subcommands([](CLI::App*) { return true; })) {
      if (candidate->get_name() == arguments[1]) command = candidate;
    }
    if (command == nullptr) return 0;  // refused by name, before any parsing
    if (checkArguments(*command, {arguments.begin() + 2, arguments.end()})) return 0;  // help
    app.parse(static_cast<int>(argv.size()), argv.data());
    if (renderCommand->parsed()) {
      // What a render checks before it opens its file.
      const FileType type = targetType(render.file, render.type);
      const SampleFormat format = sampleFormatFor(type, render.format);
      checkSampleRate(type, render.sampleRate);
      (void)maximumFrames(type, format);
      (void)targetDescription(type, format, render.file == "-");
      renderSignals(*renderCommand, render.signals, render.sampleRate);
    } else if (playCommand->parsed()) {
      renderSignals(*playCommand, play.signals, play.sampleRate);
    }
  } catch (const CLI::ParseError&) {
    return 0;  // refused in one line, exit status 2: an expected outcome
  } catch (const UsageError&) {
    return 0;  // as above
  }
  return 0;
}
