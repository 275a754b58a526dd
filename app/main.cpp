#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "app/DesktopApp.h"
#include "cli/CommandLine.h"

namespace {

bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

// Qt opens a window on X11 or Wayland, or wherever QT_QPA_PLATFORM says.
bool hasDisplay() {
  return isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

}  // namespace

// The process entry: a subcommand goes to the command line; no argument, or
// "gui" (with the address the desktop opened the app with, if any), starts the
// desktop app.
int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "gui") != 0) {
    return tonvale::cli::runCommandLine(argc, argv);
  }
  if (!hasDisplay()) {
    std::fputs(
        "tonvale: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set); "
        "'tonvale play' plays signals without a window, 'tonvale render' writes them to a file\n",
        stderr);
    return 1;
  }
  std::optional<std::string> openedAddress;
  if (argc >= 3) openedAddress = std::string(argv[2]);
  return tonvale::runDesktopApp(argc, argv, openedAddress);
}
