#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

// The desktop app's binary, in the folder this one lies in.
std::string desktopBinary() {
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  path.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
  return folder + "/tonvale-desktop";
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
  const std::string desktop = desktopBinary();
  execv(desktop.c_str(), argv);
  std::fprintf(stderr, "tonvale: cannot start the desktop app %s: %s\n", desktop.c_str(),
               std::strerror(errno));
  return 1;
}
