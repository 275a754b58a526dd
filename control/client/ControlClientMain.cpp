// tonvale-ctl, which tonvale execs for tonvale ctl: the bus client is a binary
// of its own, as the window is, so that the other subcommands load no bus
// library and start as fast as they did.
#include <string>
#include <vector>

#include "control/client/ControlClient.h"

int main(int argc, char** argv) {
  return tonvale::control::runControlClient(std::vector<std::string>(argv + 1, argv + argc));
}
