#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/platform/TempFolder.h"
#include "tests/platform/settings/ChildProcess.h"

namespace tonvale {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// Loading never waits and reads nothing but a regular file: a FIFO would hold
// the start for ever, a link to /dev/zero would fill the memory. Each is moved
// aside (a link, never the device or FIFO it leads to) and the defaults apply.
// A saver process of its own loads the file, so that a load that hangs can be
// cut short and reported.
TEST(SettingsFileKind, NothingButARegularFileIsRead) {
  struct Case {
    const char* name;
    std::function<void(const TempFolder&, const std::string&)> make;
    const char* kind;  // as the message names it
    fs::file_type aside;
  };
  const Case cases[] = {
      {"a FIFO", [](const TempFolder&, const std::string& path) { ::mkfifo(path.c_str(), 0600); },
       "a FIFO", fs::file_type::fifo},
      {"a link to /dev/zero",
       [](const TempFolder&, const std::string& path) { fs::create_symlink("/dev/zero", path); },
       "a character device", fs::file_type::symlink},
      {"a link to /dev/null",
       [](const TempFolder&, const std::string& path) { fs::create_symlink("/dev/null", path); },
       "a character device", fs::file_type::symlink},
      {"a link to a FIFO elsewhere",
       [](const TempFolder& folder, const std::string& path) {
         ::mkfifo(folder.file("elsewhere").c_str(), 0600);
         fs::create_symlink("elsewhere", path);
       },
       "a FIFO", fs::file_type::symlink},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = folder.file("settings.json");
    c.make(folder, path);
    const test::Child child = test::spawn({TONVALE_SETTINGS_SAVER, "load", path});
    if (!test::waitForOutput(child, std::chrono::seconds(30))) {
      ::kill(child.pid, SIGKILL);
      test::waitFor(child);
      ADD_FAILURE() << "the load hung";
      continue;
    }
    const std::string said = test::readAll(child.out);
    EXPECT_EQ(test::waitFor(child), 0) << test::readAll(child.err);
    ::close(child.err);
    EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << "left under its own name";
    std::string aside;
    for (const std::string& name : folder.names()) {
      if (name.starts_with("settings.json.damaged-")) aside = name;
    }
    ASSERT_FALSE(aside.empty()) << "not set aside: " << said;
    EXPECT_EQ(fs::symlink_status(folder.file(aside)).type(), c.aside);
    EXPECT_EQ(said, "the settings file " + path + " cannot be used (it is " + c.kind +
                        ", not a regular file); the default settings apply, and the file was "
                        "kept as " +
                        folder.file(aside) + "\n");
  }
}

}  // namespace
}  // namespace tonvale
