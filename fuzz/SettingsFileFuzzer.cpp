// The settings file loader on any bytes: it never crashes, a damaged file
// loads no values, and a file it loads, saved again, loads as the same
// settings (so a hand-edited file survives the app's next save).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzedFile.h"
#include "platform/settings/SettingsFile.h"
#include "platform/settings/SettingsValue.h"

using tonvale::fuzz::FuzzedFile;
using tonvale::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedFile file(std::string(reinterpret_cast<const char*>(data), size));
  const tonvale::SettingsFileContents loaded = tonvale::readSettingsFile(file, "settings.json");
  if (!loaded.damage.empty()) {
    require(loaded.values.empty(), "a damaged file gave values");
    return 0;
  }
  // Every getter reads every value, whatever its kind.
  for (const auto& [key, value] : loaded.values) {
    (void)tonvale::settingsInteger(value);
    (void)tonvale::settingsFloat(value);
    (void)tonvale::settingsBool(value);
  }
  FuzzedFile saved(tonvale::settingsFileText(loaded.values));
  const tonvale::SettingsFileContents reloaded = tonvale::readSettingsFile(saved, "settings.json");
  require(reloaded.damage.empty(), "a saved file does not load");
  require(reloaded.values == loaded.values, "a saved file loads as other settings");
  return 0;
}
