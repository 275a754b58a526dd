#include "platform/settings/SettingsFile.h"

#include <cerrno>
#include <cstring>

namespace tonvale {
namespace {

// Settings nest a level or two; a file nested far deeper is not one of ours,
// and copying or writing it again would recurse once per level.
constexpr int kMaximumDepth = 64;
struct NestedTooDeep {};

bool onlyBlanks(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

std::string timestamp(std::time_t now) {
  std::tm local{};
  if (::localtime_r(&now, &local) == nullptr) return "unknown-time";
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

const char* kindName(FileKind kind) {
  switch (kind) {
    case FileKind::kRegular:
      return "a file";
    case FileKind::kFolder:
      return "a folder";
    case FileKind::kFifo:
      return "a FIFO";
    case FileKind::kCharacterDevice:
      return "a character device";
    case FileKind::kBlockDevice:
      return "a block device";
    case FileKind::kSocket:
      return "a socket";
    case FileKind::kOther:
      break;
  }
  return "something other than a file";
}

// The first folder on the way to `path` that is something else.
std::string folderProblem(FileSystem& fileSystem, const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    FileKind kind = FileKind::kFolder;
    if (fileSystem.kindOf(folder, kind) != 0) break;
    if (kind != FileKind::kFolder) {
      return folder + ", on the way to it, is " + kindName(kind) + " and not a folder";
    }
  }
  return "a folder on the way to it is not one";
}

}  // namespace

SettingsFileContents readSettingsFile(FileSystem& fileSystem, const std::string& path) {
  SettingsFileContents contents;
  std::string resolved;
  contents.location = fileSystem.followLinks(path, resolved) == 0 ? resolved : path;
  std::string text;
  const FileReading reading = fileSystem.readFile(contents.location, kLargestSettingsFile, text);
  if (reading.error == ENOENT) return contents;
  if (reading.error == ENOTDIR) {
    contents.pathProblem = folderProblem(fileSystem, contents.location);
    return contents;
  }
  if (reading.error == 0 && reading.kind != FileKind::kRegular) {
    // Set aside where it is named: never a device at the end of a link.
    contents.location = path;
    contents.notASettingsFile = true;
    contents.damage = std::string("it is ") + kindName(reading.kind) + ", not a regular file";
    return contents;
  }
  if (reading.error == EFBIG) {
    contents.notASettingsFile = true;
    contents.damage = "it holds " + std::to_string(reading.size) + " bytes, more than the " +
                      std::to_string(kLargestSettingsFile >> 20) + " MB a settings file may take";
    return contents;
  }
  if (reading.error != 0) {
    contents.damage = std::string("it could not be read: ") + std::strerror(reading.error);
    return contents;
  }
  if (onlyBlanks(text)) {
    contents.damage = "it is empty";
    return contents;
  }
  SettingsValue document;
  try {
    document =
        SettingsValue::parse(text, [](int depth, SettingsValue::parse_event_t, SettingsValue&) {
          if (depth > kMaximumDepth) throw NestedTooDeep{};
          return true;
        });
  } catch (const NestedTooDeep&) {
    contents.damage = "it nests deeper than " + std::to_string(kMaximumDepth) + " levels";
    return contents;
  } catch (const SettingsValue::parse_error& error) {
    // The parser counts the end of the input as one byte past the last.
    contents.damage = error.byte > text.size()
                          ? "it is cut short: its " + std::to_string(text.size()) +
                                " bytes end before the settings do"
                          : "it is not valid JSON at byte " + std::to_string(error.byte) + " of " +
                                std::to_string(text.size());
    return contents;
  } catch (const SettingsValue::out_of_range&) {
    // The parser refuses a number beyond the range of a double (1e400) with an
    // error of its own kind, which must not escape as if the file were fatal.
    contents.damage = "it holds a number beyond the range of a double";
    return contents;
  }
  if (!document.is_object()) {
    contents.damage = "it holds no settings object";
    return contents;
  }
  for (auto& [key, value] : document.items()) contents.values[key] = std::move(value);
  return contents;
}

std::string settingsFileText(const SettingsDictionary& values) {
  SettingsValue document = SettingsValue::object();
  for (const auto& [key, value] : values) document[key] = value;
  // A text holding invalid UTF-8 is written with replacement characters rather
  // than failing the whole save.
  return document.dump(2, ' ', false, SettingsValue::error_handler_t::replace) + "\n";
}

SetAsideResult setAsideDamagedFile(FileSystem& fileSystem, const std::string& path,
                                   std::time_t now) {
  const std::string base = path + ".damaged-" + timestamp(now);
  constexpr int kMaximumTries = 1000;
  int error = 0;
  for (int attempt = 1; attempt <= kMaximumTries; ++attempt) {
    const std::string candidate = attempt == 1 ? base : base + "-" + std::to_string(attempt);
    error = fileSystem.renameNoReplace(path, candidate);
    if (error == 0) return {{}, candidate};
    if (error != EEXIST) break;
  }
  return {{error, "set aside"}, {}};
}

}  // namespace tonvale
