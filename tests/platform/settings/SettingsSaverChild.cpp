// A process of its own that saves settings, for the tests that kill it or
// limit its file size:
//   settings_saver loop PATH     saves save after save until killed, going on
//                                from the save number the file holds; prints
//                                "ready" once the file is loaded
//   settings_saver grow PATH N   stores a text of N bytes and saves once
//   settings_saver load PATH     loads the file and prints the load problem
//                                (an empty line when there was none)
// Exit status: 0 saved, 3 the save failed (the store said why on stderr), 2 usage.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/settings/SettingsStore.h"
#include "tests/platform/settings/SaveLoopValues.h"

namespace {

constexpr int kSaveFailed = 3;
constexpr int kUsage = 2;

tonvale::SettingsStore::Options explicitSavesOnly() {
  tonvale::SettingsStore::Options options;
  options.saveDelay = std::chrono::hours(1);
  return options;
}

int saveInALoop(const std::string& path) {
  tonvale::SettingsStore store(path, explicitSavesOnly());
  if (!store.loadProblem().empty()) return kSaveFailed;
  int32_t n = store.integerForKey("SaveNumber");
  if (::write(STDOUT_FILENO, "ready\n", 6) != 6) return kUsage;
  for (;;) {
    ++n;
    for (const auto& [key, value] : tonvale::test::saveLoopValues(n)) store.setObject(value, key);
    if (!store.synchronize()) return kSaveFailed;
  }
}

int saveOnce(const std::string& path, size_t bytes) {
  tonvale::SettingsStore store(path, explicitSavesOnly());
  store.setObject(std::string(bytes, 'g'), "Payload");
  return store.synchronize() ? 0 : kSaveFailed;
}

int load(const std::string& path) {
  const tonvale::SettingsStore store(path, explicitSavesOnly());
  const std::string line = store.loadProblem() + "\n";
  return ::write(STDOUT_FILENO, line.data(), line.size()) == static_cast<ssize_t>(line.size())
             ? 0
             : kUsage;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "loop" && argc == 3) return saveInALoop(argv[2]);
  if (mode == "load" && argc == 3) return load(argv[2]);
  if (mode == "grow" && argc == 4) return saveOnce(argv[2], std::strtoul(argv[3], nullptr, 10));
  return kUsage;
}
