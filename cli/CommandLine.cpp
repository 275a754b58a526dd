/*
 * Picks the subcommand from the first word, before CLI11 parses anything, and runs it. The ctl
 * command gets its words unparsed; for the others checkArguments() comes first, then app.parse()
 * fills the option structs, then the command's run function uses them. Mistakes and failures
 * arrive as exceptions and are caught in one place, where each becomes one line on standard error
 * and an exit status.
 */
#include "cli/CommandLine.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>
#include <vector>

#include "base/NearestName.h"
#include "cli/ArgumentCheck.h"
#include "cli/CtlCommand.h"
#include "cli/DevicesCommand.h"
#include "cli/Messages.h"
#include "cli/PlayCommand.h"
#include "cli/RenderCommand.h"
#include "cli/UsageError.h"

namespace tonvale::cli {
namespace {

// The filter that accepts everything is needed: without one, get_subcommands() returns only the
// subcommands already parsed, and this is called before the parse.
std::vector<CLI::App*> subcommands(CLI::App& app) {
  return app.get_subcommands([](CLI::App*) { return true; });
}

std::string topLevelHelp(CLI::App& app) {
  std::string help =
      "Tonvale: a real-time audio test-signal generator\n"
      "Usage: tonvale SUBCOMMAND [ARGUMENTS] [OPTIONS]\n\n"
      "  tonvale, tonvale gui     start the desktop app\n";
  for (CLI::App* command : subcommands(app)) {
    std::string name = "  tonvale " + command->get_name();
    // Pads to 27 columns, where the description of the fixed line above begins. A name too long
    // for that still gets one space after it.
    name.resize(std::max<size_t>(name.size() + 1, 27), ' ');
    help += name + command->get_description() + "\n";
  }
  help +=
      "\nOptions:\n"
      "  -h, --help               print this help and exit\n"
      "  -V, --version            print the version and exit\n\n"
      "tonvale SUBCOMMAND --help lists the options of a subcommand.\n\n";
  return help + kExitStatusHelp + "\n";
}

// The first word is not a subcommand: say what it is and where to look.
[[noreturn]] void refuseFirstWord(CLI::App& app, const std::string& typed) {
  // Messages show this form; the comparisons below use the text as it was typed.
  const std::string word = echoed(typed);
  std::vector<std::string> names;
  for (CLI::App* command : subcommands(app)) names.push_back(command->get_name());
  if (typed == "help") {
    throw UsageError("help: no such subcommand; the help is tonvale --help, and tonvale " +
                     names.front() + " --help for the options of " + names.front());
  }
  // A lone "-" is not taken for an option and gets the subcommand message at the end.
  if (typed.size() > 1 && typed[0] == '-') {
    for (CLI::App* command : subcommands(app)) {
      for (const std::string& option : optionNames(*command)) {
        // Compares only what stands before a "=", so "--name=5" is looked up as "--name". Without
        // a "=", find() gives npos and the whole word is compared.
        if (option == typed.substr(0, typed.find('='))) {
          std::string message = word;
          message += ": options follow the subcommand, as in tonvale " + command->get_name();
          message += " ... " + word;
          throw UsageError(message += "; see tonvale --help");
        }
      }
    }
    // Only the top-level options are offered, since an exact option of a subcommand has already
    // been answered above.
    const std::string nearest = nearestName(typed, {"--help", "-h", "--version", "-V"});
    throw UsageError(word + ": no such option; " +
                     (nearest.empty() ? "tonvale --help lists the subcommands and options"
                                      : "did you mean " + nearest + "?"));
  }
  const std::string nearest = nearestName(typed, names);
  throw UsageError(word + ": no such subcommand; " +
                   (nearest.empty() ? "" : "did you mean " + nearest + "? ") +
                   "tonvale --help lists them");
}

}  // namespace

int runCommandLine(int argc, char** argv) {
  CLI::App app("Tonvale: a real-time audio test-signal generator", "tonvale");
  app.require_subcommand(1);
  // The option structs are filled during app.parse() and read by the run functions afterwards, so
  // they have to live as long as app is in use.
  RenderOptions render;
  CLI::App* renderCommand = addRenderCommand(app, render);
  PlayOptions play;
  CLI::App* playCommand = addPlayCommand(app, play);
  CLI::App* devicesCommand = addDevicesCommand(app);
  CtlOptions ctl;
  CLI::App* ctlCommand = addCtlCommand(app, ctl);
  // Skips the program's name, so argc must be at least 1.
  const std::vector<std::string> words(argv + 1, argv + argc);
  try {
    if (words.empty()) throw UsageError("no subcommand given; tonvale --help lists them");
    const std::string& first = words.front();
    if (first == "--version" || first == "-V") {
      std::printf("tonvale %s\n", TONVALE_VERSION);
      return 0;
    }
    if (first == "--help" || first == "-h") {
      std::fputs(topLevelHelp(app).c_str(), stdout);
      return 0;
    }
    CLI::App* command = nullptr;
    for (CLI::App* candidate : subcommands(app)) {
      if (candidate->get_name() == first) command = candidate;
    }
    // refuseFirstWord() does not return, so command is not null from here on.
    if (command == nullptr) refuseFirstWord(app, first);
    // A remote command's words are the language's, not options.
    if (command == ctlCommand) return runCtl(*command, {words.begin() + 1, words.end()});
    if (checkArguments(*command, {words.begin() + 1, words.end()})) {
      std::fputs(command->help("tonvale").c_str(), stdout);
      return 0;
    }
    // Reads argv afresh, the subcommand's name included; this is what makes parsed() true for the
    // chosen command.
    app.parse(argc, argv);
    if (renderCommand->parsed()) return runRender(render, *renderCommand);
    if (playCommand->parsed()) return runPlay(play, *playCommand);
    if (devicesCommand->parsed()) return runDevices();
  } catch (const CLI::ParseError& error) {
    // The check above reads every mistake of form; this is a last resort that
    // still keeps to one line of our own.
    if (error.get_exit_code() == 0) return 0;
    std::fprintf(stderr, "tonvale: %s: the arguments cannot be read; tonvale --help\n",
                 words.empty() ? "tonvale" : echoed(words.front()).c_str());
    return 2;
  } catch (const UsageError& error) {
    std::fprintf(stderr, "tonvale: %s\n", error.what());
    return 2;
  } catch (const RuntimeFailure& error) {
    std::fprintf(stderr, "tonvale: %s\n", error.what());
    return 1;
  }
  // Reached only when the parse succeeds and none of the three commands above counts as parsed.
  return 2;
}

}  // namespace tonvale::cli
