// The desktop app's own binary, tonvale-desktop, which tonvale execs when the
// window is to open: the subcommands then start without loading Qt and the
// some seventy libraries it brings, which cost a render more time than a
// minute of samples. It takes tonvale's arguments as they were ("gui" and the
// address the desktop opened the app with, if any).
#include <optional>
#include <string>

#include "app/DesktopApp.h"

int main(int argc, char** argv) {
  std::optional<std::string> openedAddress;
  if (argc >= 3) openedAddress = std::string(argv[2]);
  return tonvale::runDesktopApp(argc, argv, openedAddress);
}
