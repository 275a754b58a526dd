#include "platform/AtomicFileWriter.h"

#include <cerrno>
#include <cstring>

namespace tonvale {
namespace {

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

FileProblem writeWhole(FileSystem& fileSystem, int descriptor, const std::string& content) {
  size_t done = 0;
  while (done < content.size()) {
    size_t written = 0;
    const int error =
        fileSystem.writeSome(descriptor, content.data() + done, content.size() - done, written);
    if (error != 0) return {error, "write"};
    if (written == 0) return {EIO, "write"};  // no progress and no reason: do not spin
    done += written;
  }
  return {};
}

}  // namespace

std::string FileProblem::describe() const {
  return std::string(step != nullptr ? step : "file operation") + ": " + std::strerror(error);
}

FileProblem writeFileAtomically(FileSystem& fileSystem, const std::string& path,
                                const std::string& content) {
  const std::string folder = folderOf(path);
  if (const int error = fileSystem.makeDirectories(folder)) return {error, "create folder"};

  int descriptor = -1;
  std::string temporary;
  if (const int error = fileSystem.createUniqueFile(path + ".tmp-", descriptor, temporary)) {
    return {error, "create temporary file"};
  }

  FileProblem problem = writeWhole(fileSystem, descriptor, content);
  if (!problem) {
    if (const int error = fileSystem.syncFile(descriptor)) problem = {error, "flush to disk"};
  }
  // Closing reports late write errors on some file systems, so it is checked
  // even after a failure (whose reason wins).
  if (const int error = fileSystem.closeFile(descriptor); error != 0 && !problem) {
    problem = {error, "close"};
  }
  if (!problem) {
    if (const int error = fileSystem.rename(temporary, path)) problem = {error, "replace"};
  }
  if (problem) {
    fileSystem.removeFile(temporary);
    return problem;
  }
  // The new file is in place; without this flush a power cut could still bring
  // back the old one.
  if (const int error = fileSystem.syncDirectory(folder)) return {error, "flush folder"};
  return {};
}

}  // namespace tonvale
