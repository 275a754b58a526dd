#pragma once

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "platform/FileSystem.h"

namespace tonvale::test {

// The real file system with one step made to fail on demand, as a full disk, a
// failing device or a crash would make it.
class FaultyFileSystem : public PosixFileSystem {
 public:
  enum class Step {
    kNone,
    kMakeDirectories,
    kCreate,
    kWrite,
    kSync,
    kClose,
    kRename,
    kRenameNoReplace,
    kSyncDirectory
  };

  std::atomic<Step> failing{Step::kNone};
  std::atomic<int> error{ENOSPC};
  // With kWrite: how many bytes of the file still reach the disk before the
  // failure (a disk that fills up half-way); negative means none.
  std::atomic<long> bytesBeforeWriteFailure{-1};
  // A crash leaves a named temporary file behind: removing it does nothing.
  std::atomic<bool> keepTemporaryFiles{false};
  // A file system without unnamed files (as FAT or NFS): each save goes
  // through a named temporary.
  std::atomic<bool> refuseUnnamedFiles{false};
  // Saves put in place: a rename over the target, or a new file linked
  // straight under its name.
  std::atomic<int> filesPutInPlace{0};

  int makeDirectories(const std::string& path) override {
    return fails(Step::kMakeDirectories) ? error.load() : PosixFileSystem::makeDirectories(path);
  }
  int createUnnamedFile(const std::string& folder, int& descriptor) override {
    if (fails(Step::kCreate)) return error.load();
    return refuseUnnamedFiles.load() ? EOPNOTSUPP
                                     : PosixFileSystem::createUnnamedFile(folder, descriptor);
  }
  int createUniqueFile(const std::string& prefix, int& descriptor, std::string& path) override {
    return fails(Step::kCreate) ? error.load()
                                : PosixFileSystem::createUniqueFile(prefix, descriptor, path);
  }
  int writeSome(int descriptor, const char* data, size_t size, size_t& written) override {
    written = 0;
    if (!fails(Step::kWrite)) return PosixFileSystem::writeSome(descriptor, data, size, written);
    const long budget = bytesBeforeWriteFailure.load();
    if (budget <= 0) return error.load();
    const size_t allowed = std::min(size, static_cast<size_t>(budget));
    const int result = PosixFileSystem::writeSome(descriptor, data, allowed, written);
    bytesBeforeWriteFailure.store(budget - static_cast<long>(written));
    return result;
  }
  int syncFile(int descriptor) override {
    return fails(Step::kSync) ? error.load() : PosixFileSystem::syncFile(descriptor);
  }
  int closeFile(int descriptor) override {
    // The descriptor is closed all the same, as a failing close(2) does.
    const int result = PosixFileSystem::closeFile(descriptor);
    return fails(Step::kClose) ? error.load() : result;
  }
  int linkUnnamedFile(int descriptor, const std::string& target, const std::string& prefix,
                      std::string& linkedAs) override {
    // Naming the finished file is the step that replaces the old one.
    if (fails(Step::kRename)) return error.load();
    const int result = PosixFileSystem::linkUnnamedFile(descriptor, target, prefix, linkedAs);
    if (result == 0 && linkedAs == target) ++filesPutInPlace;
    return result;
  }
  int rename(const std::string& from, const std::string& to) override {
    if (fails(Step::kRename)) return error.load();
    const int result = PosixFileSystem::rename(from, to);
    if (result == 0) ++filesPutInPlace;
    return result;
  }
  int renameNoReplace(const std::string& from, const std::string& to) override {
    return fails(Step::kRenameNoReplace) ? error.load()
                                         : PosixFileSystem::renameNoReplace(from, to);
  }
  int syncDirectory(const std::string& path) override {
    return fails(Step::kSyncDirectory) ? error.load() : PosixFileSystem::syncDirectory(path);
  }
  int removeFile(const std::string& path) override {
    return keepTemporaryFiles.load() ? 0 : PosixFileSystem::removeFile(path);
  }

 private:
  bool fails(Step step) const { return failing.load() == step; }
};

}  // namespace tonvale::test
