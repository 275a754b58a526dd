/*
 * Condenses where outputs come from into one text, so that a caller can notice a change by
 * comparing two strings. outputPresence joins a line per PulseAudio socket, saying whether it
 * accepts a connection, with the kernel's card list and the sorted JACK names. Sources that cannot
 * be read add nothing.
 */
#include "audio/backend/OutputPresence.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace tonvale {
namespace {

// The Unix sockets of the PulseAudio servers a client would try: those
// PULSE_SERVER lists ("unix:/path" or a bare path), or the user's own.
std::vector<std::string> pulseSockets() {
  std::vector<std::string> sockets;
  if (const char* servers = std::getenv("PULSE_SERVER"); servers != nullptr && *servers != '\0') {
    std::istringstream list(servers);
    for (std::string server; list >> server;) {
      // For example "unix:/run/p tcp:host" yields just "/run/p": an entry that is no absolute path
      // after the prefix is dropped.
      if (server.starts_with("unix:")) server.erase(0, 5);
      if (server.starts_with("/")) sockets.push_back(server);
    }
    // A list without any Unix socket gives an empty result; the user's own socket is not added.
    return sockets;
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  sockets.push_back(runtime != nullptr && *runtime != '\0'
                        ? std::string(runtime) + "/pulse/native"
                        : "/run/user/" + std::to_string(::getuid()) + "/pulse/native");
  return sockets;
}

std::string fileText(const char* path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string jackSockets() {
  std::vector<std::string> names;
  std::error_code error;
  // With the error code, a directory that cannot be opened gives no entries instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("jack")) names.push_back(name);
  }
  // Directory order is unspecified; sorting keeps an unchanged set from looking like a change.
  std::sort(names.begin(), names.end());
  std::string text;
  for (const std::string& name : names) text += name + "\n";
  return text;
}

}  // namespace

bool acceptsConnections(const std::string& path) {
  sockaddr_un address{};
  // An equal length is refused too, since the terminating zero copied below needs a byte.
  if (path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Connecting is the whole test: nothing is sent, and the socket is closed at once.
  const bool accepted =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return accepted;
}

std::string outputPresence() {
  std::string presence;
  for (const std::string& socket : pulseSockets()) {
    presence += socket + (acceptsConnections(socket) ? " up\n" : " down\n");
  }
  presence += fileText("/proc/asound/cards");
  presence += jackSockets();
  return presence;
}

}  // namespace tonvale
