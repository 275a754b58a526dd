#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/CommandLine.h"
#include "cli/SiblingBinary.h"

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
// desktop app, whose binary takes over this process (same id, same arguments),
// so that only the window loads Qt.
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
  const std::string desktop = tonvale::cli::siblingBinary("tonvale-desktop");
  execv(desktop.c_str(), argv);
  std::fprintf(stderr, "tonvale: cannot start the desktop app %s: %s\n", desktop.c_str(),
               std::strerror(errno));
  return 1;
}
