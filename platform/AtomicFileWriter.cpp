#include "platform/AtomicFileWriter.h"

#include <cerrno>
#include <cstring>

#include "platform/FileLinks.h"

namespace tonvale {
namespace {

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
  std::string target;
  if (const int error = fileSystem.followLinks(path, target)) return {error, "follow the link"};
  const std::string folder = folderOf(target);
  if (const int error = fileSystem.makeDirectories(folder)) return {error, "create folder"};

  const std::string prefix = target + ".tmp-";
  int descriptor = -1;
  std::string temporary;  // the new file's name until the rename; empty while it has none
  if (fileSystem.createUnnamedFile(folder, descriptor) != 0) {
    // Whatever the reason, a named temporary is the way it has always been
    // done, and its failure tells the reason that matters.
    if (const int error = fileSystem.createUniqueFile(prefix, descriptor, temporary)) {
      return {error, "create temporary file"};
    }
  }
  const bool unnamed = temporary.empty();
  // The mode is a courtesy: a file that cannot take it still holds the settings.
  fileSystem.takeOverMode(target, descriptor);

  FileProblem problem = writeWhole(fileSystem, descriptor, content);
  if (!problem) {
    if (const int error = fileSystem.syncFile(descriptor)) problem = {error, "flush to disk"};
  }
  // A file with no name gets one while it is still open; a new target's own
  // name at once, or else a temporary one that the rename below puts in place.
  if (!problem && unnamed) {
    if (const int error = fileSystem.linkUnnamedFile(descriptor, target, prefix, temporary)) {
      problem = {error, "replace"};
    }
  }
  // Closing reports late write errors on some file systems, so it is checked
  // even after a failure (whose reason wins).
  if (const int error = fileSystem.closeFile(descriptor); error != 0 && !problem) {
    problem = {error, "close"};
  }
  if (!problem && temporary != target) {
    if (const int error = fileSystem.rename(temporary, target)) problem = {error, "replace"};
  }
  if (problem) {
    // Even a new file linked under the target's own name goes again: a file
    // that failed to close is not known to be whole.
    if (!temporary.empty()) fileSystem.removeFile(temporary);
    return problem;
  }
  // The new file is in place; without this flush a power cut could still bring
  // back the old one.
  if (const int error = fileSystem.syncDirectory(folder)) return {error, "flush folder"};
  return {};
}

}  // namespace tonvale
