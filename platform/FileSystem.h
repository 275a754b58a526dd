#pragma once

#include <cstddef>
#include <string>

namespace tonvale {

// The file operations the settings store makes, one step each, so a test can
// make any single step fail (or stop half-way) and check what is left on disk.
// Every operation answers 0 or an errno value.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The whole file; ENOENT when it does not exist.
  virtual int readFile(const std::string& path, std::string& content) = 0;
  // Creates the folder and its missing parents (new ones private to the user).
  virtual int makeDirectories(const std::string& path) = 0;
  // Creates and opens a new file named `prefix` plus a unique suffix, which no
  // other process can be using; answers its descriptor and name.
  virtual int createUniqueFile(const std::string& prefix, int& descriptor, std::string& path) = 0;
  // Writes at most `size` bytes; `written` says how many went out.
  virtual int writeSome(int descriptor, const char* data, size_t size, size_t& written) = 0;
  virtual int syncFile(int descriptor) = 0;
  virtual int closeFile(int descriptor) = 0;
  // Replaces `to` in one step.
  virtual int rename(const std::string& from, const std::string& to) = 0;
  // Moves `from` to `to` only if `to` does not exist yet (EEXIST otherwise).
  virtual int renameNoReplace(const std::string& from, const std::string& to) = 0;
  // Makes a rename inside the folder durable.
  virtual int syncDirectory(const std::string& path) = 0;
  virtual int removeFile(const std::string& path) = 0;
};

// The real file system, through POSIX calls.
class PosixFileSystem : public FileSystem {
 public:
  int readFile(const std::string& path, std::string& content) override;
  int makeDirectories(const std::string& path) override;
  int createUniqueFile(const std::string& prefix, int& descriptor, std::string& path) override;
  int writeSome(int descriptor, const char* data, size_t size, size_t& written) override;
  int syncFile(int descriptor) override;
  int closeFile(int descriptor) override;
  int rename(const std::string& from, const std::string& to) override;
  int renameNoReplace(const std::string& from, const std::string& to) override;
  int syncDirectory(const std::string& path) override;
  int removeFile(const std::string& path) override;
};

}  // namespace tonvale
