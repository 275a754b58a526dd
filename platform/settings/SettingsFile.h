#pragma once

#include <cstddef>
#include <ctime>
#include <string>

#include "platform/AtomicFileWriter.h"
#include "platform/FileSystem.h"
#include "platform/settings/SettingsValue.h"

namespace tonvale {

// The settings file is one JSON object of key to value, written whole.

// Far more than settings ever take: a file beyond it is not read, so that a
// path that leads somewhere endless cannot fill the memory.
inline constexpr size_t kLargestSettingsFile = size_t{16} << 20;

struct SettingsFileContents {
  SettingsDictionary values;
  // Why the file could not be used ("it is empty", "it is not valid JSON at
  // byte 17 of 300", "it is a FIFO, not a regular file", ...); empty when it
  // loaded or does not exist yet.
  std::string damage;
  // The damage is that the path names no settings file at all (not a regular
  // file, or one far too large), rather than one whose contents are damaged.
  bool notASettingsFile = false;
  // Where the file lies: the end of the symbolic links from the path, which
  // saves write through to, or the path itself when the links lead nowhere or
  // end at something other than a regular file. A damaged file is set aside
  // from here.
  std::string location;
  // What keeps the file from being reached at all ("/home/u/.config is not a
  // folder"); nothing is set aside then.
  std::string pathProblem;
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
