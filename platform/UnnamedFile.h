#pragma once

#include <string>

namespace tonvale {

// A file written with no name, which gets one only once it is whole: the
// kernel frees an unnamed file when its last descriptor closes, so a process
// stopped at any moment, even by SIGKILL, leaves nothing of it behind.
//
// The unique part that a temporary name adds to its prefix: six letters or
// digits, as mkstemp makes them.
inline constexpr size_t kUniqueSuffixLength = 6;

// Opens a new unnamed file in `folder` for reading and writing, mode 0600
// (less the umask). Answers 0 or an errno value: EOPNOTSUPP where the file
// system has no unnamed files (EISDIR on a kernel without them), and also
// where /proc, through which the file gets its name, is not to be had.
int openUnnamedFile(const std::string& folder, int& descriptor);

// Gives the unnamed file open at `descriptor` a name: `target` itself when
// that name is free, else a unique one of `prefix` and kUniqueSuffixLength
// letters or digits beside it, which the caller then renames over `target`
// (no call links a file over a name that is taken). `linkedAs` says which.
int linkUnnamedFile(int descriptor, const std::string& target, const std::string& prefix,
                    std::string& linkedAs);

// A new file named `prefix` plus kUniqueSuffixLength letters or digits, open
// for reading and writing, mode 0600: the temporary where unnamed files are
// not to be had. Answers its descriptor and name, or an errno value.
int createNamedTemporary(const std::string& prefix, int& descriptor, std::string& path);

}  // namespace tonvale
