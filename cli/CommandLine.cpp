#include "cli/CommandLine.h"

#include <CLI/CLI.hpp>
#include <cstdio>

#include "cli/DevicesCommand.h"
#include "cli/PlayCommand.h"
#include "cli/RenderCommand.h"
#include "cli/UsageError.h"

namespace tonvale::cli {

int runCommandLine(int argc, char** argv) {
  CLI::App app("Tonvale: a real-time audio test-signal generator", "tonvale");
  app.require_subcommand(1);
  RenderOptions render;
  CLI::App* renderCommand = addRenderCommand(app, render);
  PlayOptions play;
  CLI::App* playCommand = addPlayCommand(app, play);
  CLI::App* devicesCommand = addDevicesCommand(app);
  try {
    app.parse(argc, argv);
    if (renderCommand->parsed()) return runRender(render);
    if (playCommand->parsed()) return runPlay(play);
    if (devicesCommand->parsed()) return runDevices();
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help("", CLI::AppFormatMode::All).c_str(), stdout);
    return 0;
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) return app.exit(error);
    std::fprintf(stderr, "tonvale: %s\n", error.what());
    return 2;
  } catch (const UsageError& error) {
    std::fprintf(stderr, "tonvale: %s\n", error.what());
    return 2;
  } catch (const RuntimeFailure& error) {
    std::fprintf(stderr, "tonvale: %s\n", error.what());
    return 1;
  }
  return 2;
}

}  // namespace tonvale::cli
