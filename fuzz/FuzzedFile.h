#pragma once

#include <cerrno>
#include <string>
#include <utility>

#include "platform/FileSystem.h"

namespace tonvale::fuzz {

// A file system holding one file, the fuzzed bytes, whatever its name: the
// loader reads it as it would read the settings file from disk. Nothing is
// ever written.
class FuzzedFile : public FileSystem {
 public:
  explicit FuzzedFile(std::string content) : content_(std::move(content)) {}

  FileReading readFile(const std::string& /*path*/, size_t limit, std::string& content) override {
    if (content_.size() > limit) return {EFBIG, FileKind::kRegular, content_.size()};
    content = content_;
    return {0, FileKind::kRegular, content_.size()};
  }
  int kindOf(const std::string& /*path*/, FileKind& kind) override {
    kind = FileKind::kFolder;
    return 0;
  }
  int followLinks(const std::string& path, std::string& resolved) override {
    resolved = path;
    return 0;
  }
  int makeDirectories(const std::string& /*path*/) override { return EROFS; }
  int createUnnamedFile(const std::string& /*folder*/, int& /*descriptor*/) override {
    return EROFS;
  }
  int takeOverMode(const std::string& /*replaced*/, int /*descriptor*/) override { return EROFS; }
  int linkUnnamedFile(int /*descriptor*/, const std::string& /*target*/,
                      const std::string& /*prefix*/, std::string& /*linkedAs*/) override {
    return EROFS;
  }
  int createUniqueFile(const std::string& /*prefix*/, int& /*descriptor*/,
                       std::string& /*path*/) override {
    return EROFS;
  }
  int writeSome(int /*descriptor*/, const char* /*data*/, size_t /*size*/,
                size_t& written) override {
    written = 0;
    return EROFS;
  }
  int syncFile(int /*descriptor*/) override { return EROFS; }
  int closeFile(int /*descriptor*/) override { return EROFS; }
  int rename(const std::string& /*from*/, const std::string& /*to*/) override { return EROFS; }
  int renameNoReplace(const std::string& /*from*/, const std::string& /*to*/) override {
    return EROFS;
  }
  int syncDirectory(const std::string& /*path*/) override { return EROFS; }
  int removeFile(const std::string& /*path*/) override { return EROFS; }
  void removeStaleTemporaries(const std::string& /*prefix*/) override {}

 private:
  std::string content_;
};

}  // namespace tonvale::fuzz
