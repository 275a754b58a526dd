// The command line on any arguments, one per line of the input: parsing and
// every check made before a render begins either accept the arguments or
// refuse them with a usage error (exit status 2), never anything else; and
// the signals an accepted command line sets up render without fault.
// Nothing is written: the render itself is not run.
#include <CLI/App.hpp>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/AudioFileWriter.h"
#include "cli/RenderCommand.h"
#include "cli/SignalRig.h"
#include "cli/UsageError.h"

namespace {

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> arguments = argumentsOf(data, size);
  std::vector<char*> argv;
  argv.reserve(arguments.size());
  for (std::string& argument : arguments) argv.push_back(argument.data());

  // As the command line sets itself up.
  CLI::App app("Tonvale", "tonvale");
  app.require_subcommand(1);
  tonvale::cli::RenderOptions render;
  CLI::App* renderCommand = tonvale::cli::addRenderCommand(app, render);
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
    if (!renderCommand->parsed()) return 0;
    // What a render checks before it opens its file.
    const tonvale::cli::FileType type = tonvale::cli::fileTypeForPath(render.file);
    (void)tonvale::cli::sampleFormatFor(type, render.format);
    tonvale::cli::SignalRig rig(render.signals, render.sampleRate);
    std::vector<int32_t> interleaved(size_t{2} * kFrames);
    rig.render(interleaved.data(), interleaved.data() + 1, kFrames, 2);
  } catch (const CLI::ParseError&) {
  } catch (const tonvale::cli::UsageError&) {
  }
  return 0;
}
