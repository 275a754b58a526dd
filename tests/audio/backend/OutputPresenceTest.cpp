#include "audio/backend/OutputPresence.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace tonvale {
namespace {

namespace fs = std::filesystem;

// A sound server that comes back changes the presence, and one that stays
// away does not: the list of outputs is taken afresh exactly when it may hold
// something new.
TEST(OutputPresenceTest, ChangesWhenTheSoundServerListensAgainAndOnlyThen) {
  const fs::path folder =
      fs::path(testing::TempDir()) / ("tonvale-presence-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string socketPath = (folder / "native").string();
  const char* before = std::getenv("PULSE_SERVER");
  const std::string saved = before != nullptr ? before : "";
  ::setenv("PULSE_SERVER", ("unix:" + socketPath).c_str(), 1);

  const std::string away = outputPresence();
  EXPECT_FALSE(acceptsConnections(socketPath));
  EXPECT_EQ(outputPresence(), away);

  const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(server, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(server, 4), 0);
  EXPECT_TRUE(acceptsConnections(socketPath));
  const std::string back = outputPresence();
  EXPECT_NE(back, away);
  EXPECT_EQ(outputPresence(), back);

  // A server that died leaves its socket file behind: that is away again.
  ::close(server);
  EXPECT_EQ(outputPresence(), away);

  if (before != nullptr) {
    ::setenv("PULSE_SERVER", saved.c_str(), 1);
  } else {
    ::unsetenv("PULSE_SERVER");
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace tonvale
