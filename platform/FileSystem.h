#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tonvale {

// What a path names, as far as reading it as a file goes.
enum class FileKind { kRegular, kFolder, kFifo, kCharacterDevice, kBlockDevice, kSocket, kOther };

// How reading a file went.
struct FileReading {
  int error = 0;                       // errno value: ENOENT nothing there, EFBIG past the limit
  FileKind kind = FileKind::kRegular;  // what is there; only a regular file is read
  uint64_t size = 0;                   // the bytes it holds, for a regular file
};

// The file operations the settings store makes, one step each, so a test can
// make any single step fail (or stop half-way) and check what is left on disk.
// Every operation answers 0 or an errno value.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The whole file, when the path names a regular file of at most `limit`
  // bytes; nothing is read from anything else (a FIFO, a device, a folder),
  // and no step blocks.
  virtual FileReading readFile(const std::string& path, size_t limit, std::string& content) = 0;
  // What the path names, following links (ENOENT when nothing is there).
  virtual int kindOf(const std::string& path, FileKind& kind) = 0;
  // Where the chain of symbolic links from `path` ends (see followLinks).
  virtual int followLinks(const std::string& path, std::string& resolved) = 0;
  // Creates the folder and its missing parents (new ones private to the user).
  virtual int makeDirectories(const std::string& path) = 0;
  // Opens a new file with no name in `folder` (see openUnnamedFile):
  // EOPNOTSUPP where the file system has none.
  virtual int createUnnamedFile(const std::string& folder, int& descriptor) = 0;
  // Creates and opens a new file named `prefix` plus a unique suffix, which no
  // other process can be using; answers its descriptor and name.
  virtual int createUniqueFile(const std::string& prefix, int& descriptor, std::string& path) = 0;
  // Gives the file `descriptor` the permission bits (and owner) of the file
  // at `replaced`, when there is one.
  virtual int takeOverMode(const std::string& replaced, int descriptor) = 0;
  // Writes at most `size` bytes; `written` says how many went out.
  virtual int writeSome(int descriptor, const char* data, size_t size, size_t& written) = 0;
  virtual int syncFile(int descriptor) = 0;
  // Names the unnamed file `descriptor`: `target` when free, else a unique
  // name of `prefix` (see linkUnnamedFile); `linkedAs` says which.
  virtual int linkUnnamedFile(int descriptor, const std::string& target, const std::string& prefix,
                              std::string& linkedAs) = 0;
  virtual int closeFile(int descriptor) = 0;
  // Replaces `to` in one step.
  virtual int rename(const std::string& from, const std::string& to) = 0;
  // Moves `from` to `to` only if `to` does not exist yet (EEXIST otherwise).
  virtual int renameNoReplace(const std::string& from, const std::string& to) = 0;
  // Makes a rename inside the folder durable.
  virtual int syncDirectory(const std::string& path) = 0;
  virtual int removeFile(const std::string& path) = 0;
  // Removes the temporaries named `prefix` plus a unique suffix that an
  // earlier process left (see removeStaleTemporaries).
  virtual void removeStaleTemporaries(const std::string& prefix) = 0;
};

// The real file system, through POSIX calls.
class PosixFileSystem : public FileSystem {
 public:
  FileReading readFile(const std::string& path, size_t limit, std::string& content) override;
  int kindOf(const std::string& path, FileKind& kind) override;
  int followLinks(const std::string& path, std::string& resolved) override;
  int makeDirectories(const std::string& path) override;
  int createUnnamedFile(const std::string& folder, int& descriptor) override;
  int createUniqueFile(const std::string& prefix, int& descriptor, std::string& path) override;
  int takeOverMode(const std::string& replaced, int descriptor) override;
  int writeSome(int descriptor, const char* data, size_t size, size_t& written) override;
  int syncFile(int descriptor) override;
  int linkUnnamedFile(int descriptor, const std::string& target, const std::string& prefix,
                      std::string& linkedAs) override;
  int closeFile(int descriptor) override;
  int rename(const std::string& from, const std::string& to) override;
  int renameNoReplace(const std::string& from, const std::string& to) override;
  int syncDirectory(const std::string& path) override;
  int removeFile(const std::string& path) override;
  void removeStaleTemporaries(const std::string& prefix) override;
};

}  // namespace tonvale
