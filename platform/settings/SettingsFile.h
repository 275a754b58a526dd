#pragma once

#include <ctime>
#include <string>

#include "platform/AtomicFileWriter.h"
#include "platform/FileSystem.h"
#include "platform/settings/SettingsValue.h"

namespace tonvale {

// The settings file is one JSON object of key to value, written whole.

struct SettingsFileContents {
  SettingsDictionary values;
  // Why the file could not be used ("it is empty", "it is not valid JSON at
  // byte 17 of 300", ...); empty when it loaded or does not exist yet.
  std::string damage;
};

// any thread but the render thread
SettingsFileContents readSettingsFile(FileSystem& fileSystem, const std::string& path);
std::string settingsFileText(const SettingsDictionary& values);

struct SetAsideResult {
  FileProblem problem;
  std::string path;  // where the damaged file now lies, when it could be moved
};

// Moves a damaged file out of the way under a name of its own beside it,
// "<name>.damaged-YYYYMMDD-HHMMSS" in local time at `now`, then "-2", "-3" ...
// when that name is taken: an earlier set-aside copy is never overwritten.
SetAsideResult setAsideDamagedFile(FileSystem& fileSystem, const std::string& path,
                                   std::time_t now);

}  // namespace tonvale
